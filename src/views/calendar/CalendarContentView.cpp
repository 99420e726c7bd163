#include "views/calendar/CalendarContentView.h"

#include "calendar/CalendarService.h"
#include "views/calendar/CalendarDateHeader.h"
#include "views/calendar/CalendarSections.h"
#include "views/calendar/CalendarTimelineView.h"
#include "views/common/Divider.h"
#include "views/common/EmptyState.h"

#include <QVBoxLayout>

namespace quorvel {

namespace {
QWidget* inset(QWidget* content, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(content);
    return box;
}
} // namespace

CalendarContentView::CalendarContentView(CalendarService* service, Preferences* preferences, Clock clock,
                                         QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_clock(std::move(clock))
    , m_header(new CalendarDateHeader(service, m_clock, this))
    , m_reminders(new CalendarRemindersSection(service, preferences, m_clock, this))
    , m_remindersDivider(new Divider(this))
    , m_allDay(new CalendarAllDaySection(this))
    , m_allDayDivider(new Divider(this))
    , m_noEvents(new EmptyState(QStringLiteral("calendar"), QStringLiteral("No Events Today"),
                                QStringLiteral("Your calendar is clear \u2014 a great day for deep work."),
                                this))
    , m_spacer(new QWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(new Divider(this));
    layout->addWidget(inset(m_reminders, this));
    layout->addWidget(m_remindersDivider);
    layout->addWidget(inset(m_allDay, this));
    layout->addWidget(m_allDayDivider);
    layout->addWidget(m_noEvents, 1);
    layout->addWidget(m_spacer, 1);
    connect(service, &CalendarService::todayEventsChanged, this, &CalendarContentView::refresh);
    connect(service, &CalendarService::todayRemindersChanged, this, &CalendarContentView::refresh);
    refresh();
}

void CalendarContentView::refresh() {
    const bool hasReminders = !m_service->todayReminders().isEmpty();
    const QList<CalendarEvent> allDay = m_service->allDayEvents();
    const QList<CalendarEvent> timed = m_service->timedEvents();
    m_reminders->parentWidget()->setVisible(hasReminders);
    m_remindersDivider->setVisible(hasReminders);
    m_allDay->setEvents(allDay);
    m_allDay->parentWidget()->setVisible(!allDay.isEmpty());
    m_allDayDivider->setVisible(!allDay.isEmpty());

    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    if (!timed.isEmpty()) {
        if (!m_timeline) {
            // A timeline shown anew starts from the current time and scrolls again.
            m_timeline = new CalendarTimelineView(this, m_clock);
            QWidget* box = inset(m_timeline, this);
            layout->insertWidget(layout->indexOf(m_noEvents), box, 1);
            box->show();
        }
        m_timeline->setEvents(timed);
    } else if (m_timeline) {
        QWidget* box = m_timeline->parentWidget();
        m_timeline = nullptr;
        box->deleteLater();
        box->hide();
    }
    m_noEvents->setVisible(timed.isEmpty() && !hasReminders);
    m_spacer->setVisible(timed.isEmpty() && hasReminders);
}

} // namespace quorvel
