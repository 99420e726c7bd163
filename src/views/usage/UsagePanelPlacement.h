#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace quorvel {

// Where the floating usage panel goes, as plain geometry (screen coordinates, y downwards).
struct UsageScreenArea {
    QRect frame;
    // The part windows may use (without panels and docks).
    QRect available;
};

struct UsagePanelPlacement {
    QPoint origin;
    // The panel's new stacking level; none keeps the one it has.
    std::optional<int> level;

    bool operator==(const UsagePanelPlacement&) const = default;
};

inline constexpr QSize kUsagePanelSize(280, 200);
inline constexpr int kUsagePanelGap = 8;
// The level a panel starts at: that of pop-up menus.
inline constexpr int kUsagePanelInitialLevel = 101;

// Beside `anchor` (the window showing the strip): 8 points right of it, tops aligned, flipped to
// its left when the right edge of the available area of the first screen the anchor touches (else
// the primary screen) would be passed, one level above it. Without an anchor, centred on the
// primary screen's available area (the origin with no screen at all). `primary` indexes
// `screens`, -1 for none.
UsagePanelPlacement placeUsagePanel(const std::optional<QRect>& anchor, int anchorLevel,
                                    const QList<UsageScreenArea>& screens, int primary);

} // namespace quorvel
