#include "views/usage/UsagePanelPlacement.h"

namespace quorvel {

UsagePanelPlacement placeUsagePanel(const std::optional<QRect>& anchor, int anchorLevel,
                                    const QList<UsageScreenArea>& screens, int primary) {
    const UsageScreenArea* main = primary >= 0 && primary < screens.size() ? &screens[primary] : nullptr;
    const int width = kUsagePanelSize.width();
    const int height = kUsagePanelSize.height();
    if (!anchor) {
        if (!main)
            return {QPoint(0, 0), std::nullopt};
        const QRect area = main->available;
        return {QPoint(area.x() + area.width() / 2 - width / 2, area.y() + area.height() / 2 - height / 2),
                std::nullopt};
    }
    int x = anchor->x() + anchor->width() + kUsagePanelGap;
    const int y = anchor->y();
    const UsageScreenArea* reference = main;
    for (const UsageScreenArea& screen : screens) {
        if (screen.frame.intersects(*anchor)) {
            reference = &screen;
            break;
        }
    }
    if (reference && x + width > reference->available.x() + reference->available.width())
        x = anchor->x() - width - kUsagePanelGap;
    return {QPoint(x, y), anchorLevel + 1};
}

} // namespace quorvel
