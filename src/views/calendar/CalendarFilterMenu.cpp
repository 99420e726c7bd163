#include "views/calendar/CalendarFilterMenu.h"

#include "calendar/CalendarService.h"
#include "calendar/EnabledCalendars.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"

#include <QEvent>
#include <QMenu>

namespace quorvel {

CalendarFilterMenu::CalendarFilterMenu(CalendarService* service, QWidget* parent)
    : QToolButton(parent)
    , m_service(service)
    , m_menu(new QMenu(this)) {
    setAutoRaise(true);
    updateIcon();
    setAccessibleName(QStringLiteral("Filter Calendars"));
    setToolTip(QStringLiteral("Filter Calendars"));
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    setMenu(m_menu);
    connect(service, &CalendarService::availableCalendarsChanged, this, &CalendarFilterMenu::rebuild);
    connect(service, &CalendarService::enabledCalendarIDsChanged, this, &CalendarFilterMenu::rebuild);
    rebuild();
}

void CalendarFilterMenu::updateIcon() {
    setIcon(symbols::tintedIcon(QStringLiteral("line.3.horizontal.decrease.circle"),
                                palette::color(ColorName::secondary, palette())));
}

void CalendarFilterMenu::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIcon();
}

void CalendarFilterMenu::rebuild() {
    m_menu->clear();
    const QSet<QString>& enabled = m_service->enabledCalendarIDs();
    for (const CalendarInfo& calendar : m_service->availableCalendars()) {
        QAction* action = m_menu->addAction(menuText(calendar.title));
        action->setCheckable(true);
        action->setChecked(isCalendarEnabled(enabled, calendar.id));
        const QString id = calendar.id;
        connect(action, &QAction::triggered, m_service,
                [service = m_service, id] { service->toggleCalendar(id); });
    }
    m_menu->addSeparator();
    connect(m_menu->addAction(QString::fromLatin1(kShowAllText)), &QAction::triggered, m_service,
            [service = m_service] { service->setAllCalendarsEnabled(true); });
}

} // namespace quorvel
