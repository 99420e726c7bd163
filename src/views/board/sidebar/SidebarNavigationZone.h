#pragma once

#include "model/BoardMode.h"

#include <QAbstractButton>
#include <QWidget>

namespace quorvel {

// One row of the navigation zone: an icon tile, the title and a count badge; the whole row is
// the button.
class NavigationRow : public QAbstractButton {
    Q_OBJECT
public:
    NavigationRow(const QString& title, const QString& symbol, bool accentBadgeWhenInactive,
                  QWidget* parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setBadgeCount(int count);
    int badgeCount() const { return m_badgeCount; }
    // The badge's colour as drawn now (accent while inactive for the plan row, else secondary).
    QColor badgeColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateAccessibleDescription();

    QString m_symbol;
    bool m_accentBadgeWhenInactive;
    bool m_active = false;
    int m_badgeCount = 0;
};

// "Plan" above "Sessions": switches the board between its two faces. It follows the board mode
// it is given and reports a click; the counts come from the sidebar.
class SidebarNavigationZone : public QWidget {
    Q_OBJECT
public:
    explicit SidebarNavigationZone(QWidget* parent = nullptr);

    void setMode(BoardMode mode);
    void setPlanBadgeCount(int count);
    void setSessionBadgeCount(int count);
    NavigationRow* planRow() const { return m_plan; }
    NavigationRow* sessionsRow() const { return m_sessions; }

signals:
    void modeChosen(BoardMode mode);

private:
    NavigationRow* m_plan;
    NavigationRow* m_sessions;
};

} // namespace quorvel
