#include "views/common/LabelColor.h"

#include "views/common/Palette.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

std::optional<uint> parse(const QString& text) {
    if (text.size() != 6)
        return std::nullopt;
    // Only digits, after at most one leading "+": QString::toUInt would also take blanks and "0x".
    const int start = text.startsWith(QLatin1Char('+')) ? 1 : 0;
    for (int i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool hex = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                         (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!hex)
            return std::nullopt;
    }
    if (start == text.size())
        return std::nullopt;
    bool ok = false;
    const uint value = text.mid(start).toUInt(&ok, 16);
    return ok ? std::optional<uint>(value) : std::nullopt;
}

// WCAG relative luminance of an sRGB colour.
double luminance(const QColor& color) {
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextColor(const QColor& color, const QColor& background, double minimumContrast) {
    if (contrastRatio(color, background) >= minimumContrast)
        return color;
    const bool darken = luminance(background) > 0.5;
    const QColor hsl = color.toHsl();
    QColor candidate = color;
    for (int step = 1; step <= 20; ++step) {
        const double lightness = darken ? hsl.lightnessF() * (1.0 - step / 20.0)
                                        : hsl.lightnessF() + (1.0 - hsl.lightnessF()) * step / 20.0;
        candidate = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, color.alphaF());
        if (contrastRatio(candidate, background) >= minimumContrast)
            break;
    }
    return candidate.toRgb();
}

bool isLabelColorHex(const QString& text) {
    return parse(text).has_value();
}

QColor labelColorFromHex(const QString& text) {
    const std::optional<uint> value = parse(text);
    if (!value)
        return palette::color(ColorName::secondary);
    return QColor::fromRgb((*value >> 16) & 0xff, (*value >> 8) & 0xff, *value & 0xff);
}

} // namespace quorvel
