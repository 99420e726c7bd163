#include "views/common/Palette.h"

#include <QGuiApplication>
#include <QWidget>

namespace quorvel::palette {

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QColor over(const QColor& top, const QColor& bottom) {
    const qreal a = top.alphaF();
    const auto mix = [a](qreal t, qreal b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())));
}

QColor surfaceBehind(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->isWindow() || w->autoFillBackground())
            return w->palette().color(w->backgroundRole());
    return QGuiApplication::palette().color(QPalette::Window);
}

QColor color(ColorName name, const QPalette& palette) {
    const bool dark = isDark(palette);
    const QColor text = palette.color(QPalette::WindowText);
    // System accents: a lighter tone on dark backgrounds keeps their contrast.
    const auto accent = [dark](QRgb light, QRgb onDark) { return QColor::fromRgb(dark ? onDark : light); };
    switch (name) {
    case ColorName::primary:
        return text;
    case ColorName::secondary:
        return withOpacity(text, 0.62);
    case ColorName::tertiary:
        return withOpacity(text, 0.38);
    case ColorName::quaternary:
        return withOpacity(text, 0.2);
    case ColorName::accent:
        return palette.color(QPalette::Highlight);
    case ColorName::separator:
        return withOpacity(text, 0.14);
    case ColorName::background:
        return palette.color(QPalette::Window);
    case ColorName::controlBackground:
        return palette.color(QPalette::Base);
    case ColorName::green:
        return accent(0x28a745, 0x32d74b);
    case ColorName::orange:
        return accent(0xe67e00, 0xff9f0a);
    case ColorName::red:
        return accent(0xd83b30, 0xff453a);
    case ColorName::yellow:
        return accent(0xc99a00, 0xffd60a);
    case ColorName::blue:
        return accent(0x0a6fdb, 0x0a84ff);
    case ColorName::purple:
        return accent(0x8e44ad, 0xbf5af2);
    case ColorName::pink:
        return accent(0xd63384, 0xff375f);
    case ColorName::teal:
        return accent(0x1a9aa0, 0x64d2ff);
    case ColorName::gray:
        return accent(0x8e8e93, 0x98989d);
    }
    return text;
}

QColor color(ColorName name) {
    return color(name, QGuiApplication::palette());
}

} // namespace quorvel::palette
