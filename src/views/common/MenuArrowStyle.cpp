#include "views/common/MenuArrowStyle.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace quorvel {

namespace menu_arrow_style {

constexpr int kArrowWidth = 10;
constexpr int kArrowGap = 6;

class EndArrowStyle : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        if (control != CC_ToolButton || !tool || !(tool->features & QStyleOptionToolButton::HasMenu) ||
            (tool->features & QStyleOptionToolButton::MenuButtonPopup)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionToolButton copy(*tool);
        copy.features &= ~QStyleOptionToolButton::HasMenu;
        QProxyStyle::drawComplexControl(control, &copy, painter, widget);
        QStyleOption arrow(*tool);
        const int right = tool->rect.right() - kArrowGap;
        arrow.rect = QRect(right - kArrowWidth + 1, tool->rect.top(), kArrowWidth, tool->rect.height());
        QProxyStyle::drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        // The label keeps clear of the arrow.
        const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        if (element == CE_ToolButtonLabel && tool) {
            QStyleOptionToolButton copy(*tool);
            copy.rect.setRight(copy.rect.right() - kArrowWidth - kArrowGap);
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        if (type == CT_ToolButton)
            size.rwidth() += kArrowWidth + kArrowGap;
        return size;
    }
};

EndArrowStyle* sharedStyle() {
    static QPointer<EndArrowStyle> style;
    if (!style) {
        style = new EndArrowStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace menu_arrow_style

void drawMenuArrowAtEnd(QToolButton* button) {
    button->setStyle(menu_arrow_style::sharedStyle());
}

} // namespace quorvel
