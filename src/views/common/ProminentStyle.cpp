#include "views/common/ProminentStyle.h"

#include "views/common/FocusRing.h"
#include "views/common/Palette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>

#include <algorithm>

namespace quorvel {

namespace {

constexpr auto kProminentProperty = "prominent";
// Room on either side of a prominent push button's title.
constexpr int kTitlePadding = 10;

bool isProminent(const QWidget* widget) {
    return widget && widget->property(kProminentProperty).toBool();
}

// `icon` as a silhouette in `color`: a prominent button's symbols wear its text colour.
QIcon silhouette(const QIcon& icon, const QSize& size, qreal ratio, const QColor& color) {
    if (icon.isNull() || size.isEmpty())
        return icon;
    QPixmap pixmap = icon.pixmap(size, ratio);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), pixmap.deviceIndependentSize().toSize()), color);
    painter.end();
    return QIcon(pixmap);
}

qreal ratioOf(const QPainter* painter) {
    return painter->device() ? painter->device()->devicePixelRatioF() : qApp->devicePixelRatio();
}

// Draws the panel and label of prominent buttons over whatever the application style draws
// (styles tint a button's colour on their own, which would undo the contrast of the fill).
class ProminentButtonStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const bool prominent = isProminent(widget) && (option->state & State_Enabled);
        if (prominent && (element == PE_PanelButtonCommand || element == PE_PanelButtonTool ||
                          element == PE_PanelButtonBevel)) {
            const bool pressed = option->state & (State_Sunken | State_On);
            const bool focusRing =
                (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
            paintProminentPanel(*painter, QRectF(option->rect), option->palette, pressed, focusRing);
            return;
        }
        // The ring is part of the panel; the style's own would vanish into the fill.
        if (prominent && (element == PE_FrameFocusRect || element == PE_FrameDefaultButton))
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (isProminent(widget) && (option->state & State_Enabled) &&
            (drawDressed<QStyleOptionButton>(CE_PushButtonLabel, element, option, painter, widget) ||
             drawDressed<QStyleOptionToolButton>(CE_ToolButtonLabel, element, option, painter, widget)))
            return;
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        if (control == CC_ToolButton && tool && isProminent(widget) &&
            !(tool->features & QStyleOptionToolButton::MenuButtonPopup)) {
            // A prominent button that opens a menu shows its own chevron, not the style's corner arrow.
            QStyleOptionToolButton copy(*tool);
            copy.features &= ~QStyleOptionToolButton::HasMenu;
            QProxyStyle::drawComplexControl(control, &copy, painter, widget);
            return;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        // The fill reaches the button's edges, so its title keeps clear of them: the style's own
        // margin is made for a framed button and leaves a long title a few pixels from the edge.
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (type == CT_PushButton && isProminent(widget) && button && !button->text.isEmpty())
            size.setWidth(std::max(size.width(), contents.width() + 2 * kTitlePadding));
        return size;
    }

private:
    // Draws a button's label in the prominent text colour; false when `element` is not `label`.
    template <typename Option>
    bool drawDressed(ControlElement label, ControlElement element, const QStyleOption* option,
                     QPainter* painter, const QWidget* widget) const {
        const auto* typed = qstyleoption_cast<const Option*>(option);
        if (element != label || !typed)
            return false;
        Option copy(*typed);
        dress(copy, ratioOf(painter));
        QProxyStyle::drawControl(element, &copy, painter, widget);
        return true;
    }

    template <typename Option>
    static void dress(Option& option, qreal ratio) {
        const QColor text = palette::prominentText(option.palette);
        for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
            option.palette.setColor(role, text);
        option.icon = silhouette(option.icon, option.iconSize, ratio, text);
    }
};

ProminentButtonStyle* sharedStyle() {
    static QPointer<ProminentButtonStyle> style;
    if (!style) {
        style = new ProminentButtonStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void makeProminent(QAbstractButton* button) {
    button->setProperty(kProminentProperty, true);
    if (button->style() != sharedStyle())
        button->setStyle(sharedStyle());
    button->update();
}

void paintProminentPanel(QPainter& painter, const QRectF& rect, const QPalette& palette, bool pressed,
                         bool focusRing, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette::prominentText(palette);
    QColor fill = palette::prominentFill(palette);
    // Pressing deepens the fill away from the text, so the title reads better still.
    if (pressed)
        fill = text.lightness() > fill.lightness() ? fill.darker(115) : fill.lighter(115);
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal corner = std::min(radius, box.height() / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, corner, corner);
    painter.fillPath(shape, fill);
    if (focusRing)
        paintFocusRingOnFill(painter, box, palette, corner);
    painter.restore();
}

} // namespace quorvel
