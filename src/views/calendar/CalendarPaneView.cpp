#include "views/calendar/CalendarPaneView.h"

#include "calendar/CalendarService.h"
#include "views/calendar/CalendarContentView.h"
#include "views/calendar/CalendarPermissionView.h"
#include "views/calendar/CalendarViewLogic.h"

#include <QStackedLayout>

namespace quorvel {

CalendarPaneView::CalendarPaneView(CalendarService* service, Preferences* preferences, QWidget* parent,
                                   Clock clock)
    : QWidget(parent)
    , m_service(service) {
    if (!clock)
        clock = [] { return QDateTime::currentDateTime(); };
    m_content = new CalendarContentView(service, preferences, clock, this);
    m_permission = new CalendarPermissionView(service, this);
    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_content);
    m_stack->addWidget(m_permission);
    setAccessibleName(QStringLiteral("Calendar"));
    connect(service, &CalendarService::isAuthorizedChanged, this, &CalendarPaneView::choose);
    connect(service, &CalendarService::todayRemindersChanged, this, &CalendarPaneView::choose);
    choose();
}

bool CalendarPaneView::showsContent() const {
    return m_stack->currentWidget() == m_content;
}

QSize CalendarPaneView::sizeHint() const {
    return {kWidth, QWidget::sizeHint().height()};
}

void CalendarPaneView::choose() {
    const bool content = paneShowsContent(m_service->isAuthorized(), !m_service->todayReminders().isEmpty());
    m_stack->setCurrentWidget(content ? static_cast<QWidget*>(m_content) : m_permission);
}

} // namespace quorvel
