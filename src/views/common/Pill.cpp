#include "views/common/Pill.h"

#include "views/common/Palette.h"
#include "views/common/ProminentStyle.h"
#include "views/common/TextStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

constexpr int kHorizontalPadding = 10;
constexpr int kVerticalPadding = 5;

QFont pillFont(bool selected) {
    return textstyle::font(TextStyle::caption, selected ? QFont::Bold : QFont::Normal);
}

} // namespace

PillButton::PillButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setTitle(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillButton::setTitle(const QString& title) {
    if (title == m_title && !accessibleName().isEmpty())
        return;
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

void PillButton::setSelected(bool selected) {
    if (selected == isChecked())
        return;
    setChecked(selected);
    // Bold text is wider.
    updateGeometry();
}

QSize PillButton::sizeHint() const {
    const QFontMetrics metrics(pillFont(isChecked()));
    return {metrics.horizontalAdvance(m_title) + 2 * kHorizontalPadding,
            metrics.height() + 2 * kVerticalPadding};
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const bool selected = isChecked();
    if (selected) {
        paintProminentPanel(painter, QRectF(rect()), colors, false, hasFocus(), height() / 2.0);
    } else {
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(area, area.height() / 2, area.height() / 2);
        painter.fillPath(capsule, palette::withOpacity(palette::color(ColorName::primary, colors), 0.08));
        if (hasFocus()) {
            painter.setPen(QPen(palette::color(ColorName::accent, colors), 1.5));
            painter.drawPath(capsule);
        }
    }
    painter.setFont(pillFont(selected));
    painter.setPen(selected ? palette::prominentText(colors) : palette::color(ColorName::primary, colors));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_title);
}

} // namespace quorvel
