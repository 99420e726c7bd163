#pragma once

#include <QToolButton>

class QMenu;

namespace quorvel {

class CalendarService;

// "Filter Calendars": a menu of the calendars, each ticked while it shows its events (choosing
// one flips it), and "Show All".
class CalendarFilterMenu : public QToolButton {
    Q_OBJECT
public:
    explicit CalendarFilterMenu(CalendarService* service, QWidget* parent = nullptr);

    QMenu* filterMenu() const { return m_menu; }
    static constexpr auto kShowAllText = "Show All";

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void updateIcon();

    CalendarService* m_service;
    QMenu* m_menu;
};

} // namespace quorvel
