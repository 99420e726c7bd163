#include "views/common/Palette.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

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

namespace {

double channel(float c) {
    return c <= 0.03928f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor mixed(const QColor& from, const QColor& to, qreal t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t), from.alphaF());
}

// `from` moved a fraction `t` of the way to black or white in lightness alone: a colour keeps its
// hue and saturation as it darkens or lightens (a red mixed with white turns pink).
QColor towardsEnd(const QColor& from, bool lighter, qreal t) {
    float h = 0, s = 0, l = 0, a = 1;
    from.getHslF(&h, &s, &l, &a);
    const float end = lighter ? 1.0f : 0.0f;
    return QColor::fromHslF(std::max(h, 0.0f), s, l + (end - l) * float(t), a);
}

double leastContrast(const QColor& text, const QList<QColor>& surfaces) {
    double least = 21;
    for (const QColor& surface : surfaces)
        least = std::min(least, contrastRatio(over(text, surface), surface));
    return least;
}

// The smallest t in [0, 1] for which `reaches(t)` holds, given that it holds at 1.
template <typename Reaches>
qreal smallestReaching(Reaches reaches) {
    qreal low = 0, high = 1;
    for (int i = 0; i < 12; ++i) {
        const qreal mid = (low + high) / 2;
        (reaches(mid) ? high : low) = mid;
    }
    return high;
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& text, const QList<QColor>& surfaces, double minimum) {
    if (surfaces.isEmpty() || leastContrast(text, surfaces) >= minimum)
        return text;
    QColor opaque = text;
    opaque.setAlphaF(1);
    if (text.alphaF() < 1 && leastContrast(opaque, surfaces) >= minimum) {
        const qreal from = text.alphaF();
        const qreal t = smallestReaching([&](qreal t) {
            QColor c = text;
            c.setAlphaF(float(from + (1 - from) * t));
            return leastContrast(c, surfaces) >= minimum;
        });
        QColor c = text;
        c.setAlphaF(float(from + (1 - from) * t));
        return c;
    }
    // Towards whichever end stands further from the surfaces.
    double mean = 0;
    for (const QColor& surface : surfaces)
        mean += luminance(surface) / surfaces.size();
    const QColor end = mean > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    if (leastContrast(end, surfaces) < minimum)
        return end;
    const bool lighter = end == QColor(Qt::white);
    return towardsEnd(opaque, lighter, smallestReaching([&](qreal t) {
                          return leastContrast(towardsEnd(opaque, lighter, t), surfaces) >= minimum;
                      }));
}

QColor selectedRowFill(const QPalette& palette) {
    return over(withOpacity(palette.color(QPalette::Highlight), 0.24), palette.color(QPalette::Window));
}

QList<QColor> textSurfaces(const QPalette& palette) {
    // Cards and hovered rows lay a faint wash of the text colour over the window. Fields of the
    // other brightness (light fields in a dark theme) draw their text in their own colour.
    const QColor window = palette.color(QPalette::Window);
    QList<QColor> surfaces{window, over(withOpacity(palette.color(QPalette::WindowText), 0.08), window),
                           selectedRowFill(palette)};
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::AlternateBase}) {
        const QColor surface = palette.color(role);
        if ((surface.lightness() < 128) == (window.lightness() < 128))
            surfaces.append(surface);
    }
    return surfaces;
}

namespace {

QColor fillBehindBy(const QColor& text, const QColor& fill, double minimum) {
    if (contrastRatio(text, fill) >= minimum)
        return fill;
    // Light text wants a darker fill, dark text a lighter one. The fill is judged as it is painted,
    // in whole 8-bit channels, so rounding cannot take it back under the ratio.
    const QColor end = luminance(text) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    const auto painted = [&](qreal t) { return QColor::fromRgb(mixed(fill, end, t).rgb()); };
    return painted(smallestReaching([&](qreal t) { return contrastRatio(text, painted(t)) >= minimum; }));
}

} // namespace

QColor fillBehind(const QColor& text, const QColor& fill) {
    return fillBehindBy(text, fill, kTextContrast);
}

QColor prominentText(const QPalette& palette) {
    return palette.color(QPalette::HighlightedText);
}

QColor prominentFill(const QPalette& palette) {
    return fillBehind(prominentText(palette), palette.color(QPalette::Highlight));
}

QPalette readable(const QPalette& theme) {
    QPalette result = theme;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor highlight = theme.color(group, QPalette::Highlight);
        // A little past the ratio: styles shade their selections a step lighter or darker.
        const QColor fill =
            fillBehindBy(theme.color(group, QPalette::HighlightedText), highlight, kTextContrast + 0.15);
        if (fill != highlight)
            result.setColor(group, QPalette::Highlight, fill);
        // Placeholders are drawn on the fields, and on the window where a field draws no frame.
        const QColor window = theme.color(group, QPalette::Window);
        QList<QColor> fields{theme.color(group, QPalette::Base)};
        if ((window.lightness() < 128) == (fields.constFirst().lightness() < 128))
            fields.append(window);
        const QColor placeholder = theme.color(group, QPalette::PlaceholderText);
        const QColor readablePlaceholder = readableOn(placeholder, fields);
        if (readablePlaceholder != placeholder)
            result.setColor(group, QPalette::PlaceholderText, readablePlaceholder);
    }
    return result;
}

QColor surfaceBehind(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->isWindow() || w->autoFillBackground())
            return w->palette().color(w->backgroundRole());
    return QGuiApplication::palette().color(QPalette::Window);
}

namespace {

QColor rawColor(ColorName name, const QPalette& palette) {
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

bool isTextRole(ColorName name) {
    return name != ColorName::quaternary && name != ColorName::separator && name != ColorName::background &&
           name != ColorName::controlBackground;
}

} // namespace

QColor color(ColorName name, const QPalette& palette) {
    const QColor raw = rawColor(name, palette);
    // Text colours (the emphases and the accents, which label errors, states and links) reach the
    // text contrast on every surface of the palette, whatever the theme's own choices.
    return isTextRole(name) ? readableOn(raw, textSurfaces(palette)) : raw;
}

QColor color(ColorName name) {
    return color(name, QGuiApplication::palette());
}

} // namespace quorvel::palette
