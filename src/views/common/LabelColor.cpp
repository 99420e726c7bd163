#include "views/common/LabelColor.h"

#include "views/common/Palette.h"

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

} // namespace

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
