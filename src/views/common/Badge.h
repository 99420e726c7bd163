#pragma once

#include "model/GitHubIssue.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QPainter;

namespace quorvel {

// A small capsule with a text: a milestone (flag symbol, secondary colour) or a label (tinted
// with its own colour). Painted directly so list rows need no widget per badge.
struct BadgeSpec {
    enum class Kind { milestone, label };
    Kind kind = Kind::label;
    QString text;
    QColor color;
};

BadgeSpec milestoneBadge(const QString& title);
BadgeSpec labelBadge(const GitHubIssue::Label& label);
// The milestone badge (when there is one) then one per label, in the issue's order.
QList<BadgeSpec> issueBadges(const GitHubIssue& issue);

QSize badgeSize(const BadgeSpec& badge);
// The narrowest a badge gets: its symbol and an ellipsis. A badge given less room than its text
// needs shows the start of it and "…".
QSize badgeMinimumSize(const BadgeSpec& badge);
// The text a badge shows in `width` pixels: all of it, or its start and "…".
QString badgeShownText(const BadgeSpec& badge, int width);
// Which of `badges` flowed into `width` from `topLeft` is at `position`; -1 for none.
int badgeAt(const QPoint& topLeft, int width, const QList<BadgeSpec>& badges, const QPoint& position,
            int spacing = 4);
// The tooltip of the badge at `position` when it is cut short; empty otherwise.
QString badgeToolTipAt(const QPoint& topLeft, int width, const QList<BadgeSpec>& badges,
                       const QPoint& position, int spacing = 4);
// `surface` is the opaque colour the badge is painted on (a list row's own fill, a card's): the
// capsule is a faint tint of the badge's colour over it, and the text is made to read on that tint.
QColor badgeFillColor(const BadgeSpec& badge, const QColor& surface);
QColor badgeTextColor(const BadgeSpec& badge, const QColor& surface);
void paintBadge(QPainter& painter, const QRect& rect, const BadgeSpec& badge, const QColor& surface);
// Paints badges flowed into `width` from `topLeft`; returns the height used.
int paintBadgeFlow(QPainter& painter, const QPoint& topLeft, int width, const QList<BadgeSpec>& badges,
                   const QColor& surface, int spacing = 4);
int badgeFlowHeight(int width, const QList<BadgeSpec>& badges, int spacing = 4);

// One badge as a widget, for forms (the issue sheet's chosen labels).
class Badge : public QWidget {
public:
    explicit Badge(BadgeSpec badge, QWidget* parent = nullptr);
    const BadgeSpec& badge() const { return m_badge; }
    QSize sizeHint() const override { return badgeSize(m_badge); }
    QSize minimumSizeHint() const override { return badgeMinimumSize(m_badge); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    BadgeSpec m_badge;
};

} // namespace quorvel
