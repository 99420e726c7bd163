#pragma once

#include "model/GitHubIssue.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QRect>
#include <QString>

#include <optional>

class QPainter;

namespace quorvel {

// Drawing shared by the plan's cards and the backlog's rows, so both lists look alike.
namespace planrow {

// Insets of a collapsed row (8 above and below, 12 at the sides) and of an open one (12, 12);
// an open row keeps 4 more outside above and below.
constexpr int kCollapsedVertical = 8;
constexpr int kExpandedVertical = 12;
constexpr int kHorizontal = 12;
constexpr int kExpandedMargin = 4;
// The space under each backlog row, before the next.
constexpr int kRowGap = 6;
// The leading control (status circle or add circle) and the gap after it.
constexpr int kLeadingSide = 28;
constexpr int kLeadingGap = 10;
// How long a row takes to change: the selection quickly, opening a little slower, and the
// newly-added yellow slowly, so the eye finds the new item.
constexpr int kSelectMs = 200;
constexpr int kExpandMs = 350;
constexpr int kNewlyAddedMs = 1500;

QFont titleFont();
QFont captionFont();

// Background of a row: faint when collapsed, raised with a border and shadow when open, the
// newly-added yellow and the selection blue (collapsed only) in front. `selected` and `newlyAdded`
// run from 0 to 1, so the highlights can fade.
void paintBackground(QPainter& painter, const QRect& rect, const QPalette& palette, bool expanded,
                     qreal selected, qreal newlyAdded = 0);

// The title wrapped to at most two lines, the second elided.
int titleHeight(const QString& title, int width);
// The same from the title's width on one line (titleAdvance), which does not change with the
// row's width: a list laid out again at another width need not measure its titles again.
int titleAdvance(const QString& title);
int titleHeightForAdvance(int advance, int width);
void paintTitle(QPainter& painter, const QRect& rect, const QString& title, const QColor& color,
                bool struckThrough);

// The line under the title: repository label in its colour, "·", "#n", label badges, milestone.
struct Metadata {
    QString projectName;
    QColor projectColor;
    qint64 number = 0;
    bool numberTertiary = false; // the backlog's number is tertiary, the card's secondary
    QList<GitHubIssue::Label> labels;
    std::optional<QString> milestone;
};
int metadataHeight();
// Returns where the line ends.
int paintMetadata(QPainter& painter, const QRect& rect, const QPalette& palette, const Metadata& metadata);

// The backlog's dashed add circle (18 wide, centred in `rect`).
void paintAddCircle(QPainter& painter, const QRect& rect, const QPalette& palette, bool hovered);
// A symbol centred in `rect`.
void paintSymbol(QPainter& painter, const QRect& rect, const QString& symbol, const QColor& color, int side);

} // namespace planrow
} // namespace quorvel
