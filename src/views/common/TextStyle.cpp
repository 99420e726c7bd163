#include "views/common/TextStyle.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace quorvel::textstyle {

namespace {

// Point sizes relative to a 13-point body, the scale the views were laid out at.
qreal relativeSize(TextStyle style) {
    switch (style) {
    case TextStyle::largeTitle:
        return 26;
    case TextStyle::title:
        return 22;
    case TextStyle::title2:
        return 17;
    case TextStyle::title3:
        return 15;
    case TextStyle::headline:
    case TextStyle::body:
        return 13;
    case TextStyle::callout:
        return 12;
    case TextStyle::subheadline:
        return 11;
    case TextStyle::footnote:
        return 10;
    case TextStyle::caption:
        return 10;
    case TextStyle::caption2:
        return 9;
    }
    return 13;
}

} // namespace

QFont font(TextStyle style, const QFont& base) {
    QFont f = base;
    const qreal basePoints = base.pointSizeF() > 0 ? base.pointSizeF() : 10;
    // The desktop's body font stands for 13 points on the scale above.
    f.setPointSizeF(basePoints * relativeSize(style) / 13.0);
    if (style == TextStyle::headline)
        f.setWeight(QFont::DemiBold);
    if (style == TextStyle::largeTitle || style == TextStyle::title)
        f.setWeight(QFont::Bold);
    return f;
}

QFont font(TextStyle style) {
    return font(style, QGuiApplication::font());
}

QFont font(TextStyle style, QFont::Weight weight) {
    QFont f = font(style);
    f.setWeight(weight);
    return f;
}

QFont monospaced(TextStyle style) {
    return font(style, QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

} // namespace quorvel::textstyle
