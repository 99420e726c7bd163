#include "views/calendar/CalendarPermissionView.h"

#include "calendar/CalendarService.h"
#include "system/StartTask.h"
#include "views/common/Alert.h"
#include "views/common/EmptyState.h"
#include "views/common/Palette.h"
#include "views/common/TextStyle.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

CalendarPermissionView::CalendarPermissionView(CalendarService* service, QWidget* parent)
    : QWidget(parent)
    , m_service(service) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    connect(service, &CalendarService::isDeniedChanged, this, &CalendarPermissionView::refresh);
    m_denied = !service->isDenied(); // so that the first refresh builds the face
    refresh();
}

void CalendarPermissionView::refresh() {
    const bool denied = m_service->isDenied();
    if (m_face && denied == m_denied)
        return;
    m_denied = denied;
    delete m_face;
    if (denied) {
        m_face = new EmptyState(QStringLiteral("calendar.badge.exclamationmark"),
                                QStringLiteral("Calendar Access Needed"),
                                QString::fromLatin1(kRefusedDescription), this);
        connect(m_face->addAction(QStringLiteral("Open System Settings"), QStringLiteral("gear")),
                &QPushButton::clicked, this, &CalendarPermissionView::openSettings);
    } else {
        m_face = new EmptyState(
            QStringLiteral("calendar"), QStringLiteral("See Your Schedule"),
            QStringLiteral("Allow calendar access to see today's events alongside your plan."), this);
        m_face->setActionsStacked(true);
        QPointer<CalendarService> service = m_service;
        connect(m_face->addAction(QStringLiteral("Allow Calendar Access"), QStringLiteral("lock.open")),
                &QPushButton::clicked, this, [service] {
                    if (service)
                        startTask(service.data(), "ask for calendar access", service->requestAccess());
                });
        QPushButton* settings = m_face->addAction(QStringLiteral("Open System Settings"),
                                                  QStringLiteral("gear"), EmptyState::ButtonStyle::bordered);
        settings->setFlat(true);
        settings->setFont(textstyle::font(TextStyle::caption));
        QPalette colors = settings->palette();
        colors.setColor(QPalette::ButtonText, palette::color(ColorName::secondary, palette()));
        settings->setPalette(colors);
        connect(settings, &QPushButton::clicked, this, &CalendarPermissionView::openSettings);
    }
    layout()->addWidget(m_face);
    m_face->show();
}

void CalendarPermissionView::openSettings() {
    openCalendarSettings(m_service, this);
}

void openCalendarSettings(CalendarService* service, QWidget* parent) {
    if (service->openPrivacySettings())
        return;
    AlertSpec spec;
    spec.title = QStringLiteral("Calendars Come from Evolution Data Server");
    spec.message =
        QStringLiteral("Quorvel shows the calendars of Evolution Data Server, the calendar store of "
                       "GNOME and other desktops. Install the package evolution-data-server and add "
                       "your calendars in a calendar app or in your desktop's online accounts.");
    spec.buttons = {{QStringLiteral("OK"), AlertButton::Role::cancel, {}}};
    showAlert(parent, spec);
}

} // namespace quorvel
