#include "views/common/DestructiveMenuItem.h"

#include "views/common/Palette.h"

#include <QAction>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace quorvel {

namespace {

constexpr auto kDestructive = "destructiveMenuItem";

// Draws the menu's destructive entries in red over whatever the application style draws.
class DestructiveMenuStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const auto* menu = qobject_cast<const QMenu*>(widget);
        if (element == CE_MenuItem && item && menu) {
            const QAction* action = menu->actionAt(item->rect.center());
            if (action && action->property(kDestructive).toBool() && action->isEnabled()) {
                QStyleOptionMenuItem red(*item);
                const QColor color = palette::color(ColorName::red, item->palette);
                for (const QPalette::ColorRole role :
                     {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
                    red.palette.setColor(role, color);
                QProxyStyle::drawControl(element, &red, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

void markDestructive(QMenu* menu, QAction* action) {
    action->setProperty(kDestructive, true);
    if (!dynamic_cast<DestructiveMenuStyle*>(menu->style())) {
        auto* style = new DestructiveMenuStyle;
        style->setParent(menu);
        menu->setStyle(style);
    }
}

} // namespace quorvel
