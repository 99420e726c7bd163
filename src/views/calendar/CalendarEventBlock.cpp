#include "views/calendar/CalendarEventBlock.h"
#include "model/DisplayText.h"

#include "views/calendar/CalendarViewLogic.h"
#include "views/common/Palette.h"
#include "views/common/TextStyle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {
constexpr int kPadding = 4; // around the whole row
constexpr int kBarWidth = 4;
constexpr int kTextIndent = 6;  // between the bar and the texts
constexpr int kTextPadding = 4; // above and below the texts
constexpr int kLineSpacing = 2;
constexpr qreal kCornerRadius = 6;
constexpr qreal kPastOpacity = 0.4;

QString titleOf(const CalendarEvent& event) {
    return event.title.isEmpty() ? QStringLiteral("Untitled") : event.title;
}
} // namespace

CalendarEventBlock::CalendarEventBlock(const CalendarEvent& event, QWidget* parent)
    : QWidget(parent)
    , m_event(event) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateAccessibleText();
}

void CalendarEventBlock::setEvent(const CalendarEvent& event) {
    if (m_event == event)
        return;
    m_event = event;
    updateAccessibleText();
    updateGeometry();
    update();
}

void CalendarEventBlock::setPast(bool past) {
    if (m_isPast == past)
        return;
    m_isPast = past;
    update();
}

void CalendarEventBlock::updateAccessibleText() {
    setAccessibleName(titleOf(m_event));
    QString description = timeRangeText(m_event.start, m_event.end);
    if (!m_event.location.isEmpty())
        description += QStringLiteral(", ") + m_event.location;
    setAccessibleDescription(description);
}

QColor CalendarEventBlock::color() const {
    return m_event.calendarColor.value_or(palette::color(ColorName::accent, palette()));
}

int CalendarEventBlock::naturalHeight() const {
    const QFontMetrics title(textstyle::font(TextStyle::caption, QFont::Bold));
    const QFontMetrics caption(textstyle::font(TextStyle::caption));
    int height = title.height() + kLineSpacing + caption.height();
    if (!m_event.location.isEmpty())
        height += kLineSpacing + caption.height();
    return height + 2 * kTextPadding + 2 * kPadding;
}

QSize CalendarEventBlock::sizeHint() const {
    return {200, naturalHeight()};
}

void CalendarEventBlock::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

void CalendarEventBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_isPast)
        painter.setOpacity(kPastOpacity);
    const QColor tint = color();

    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(background, palette::withOpacity(tint, 0.1));

    const QRect inner = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(inner.left(), inner.top(), kBarWidth, inner.height()), 2, 2);
    painter.fillPath(bar, tint);

    const QFont titleFont = textstyle::font(TextStyle::caption, QFont::Bold);
    const QFont captionFont = textstyle::font(TextStyle::caption);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics captionMetrics(captionFont);
    QStringList lines{titleOf(m_event), timeRangeText(m_event.start, m_event.end)};
    if (!m_event.location.isEmpty())
        lines.append(m_event.location);
    int textHeight = titleMetrics.height() + (lines.size() - 1) * (kLineSpacing + captionMetrics.height());
    const int left = inner.left() + kBarWidth + kTextIndent;
    const int width = inner.right() - left;
    // Centred in a block taller than the texts; from the top in one too short for them.
    int y = inner.top() + std::max(kTextPadding, (inner.height() - textHeight) / 2);
    painter.save();
    painter.setClipRect(inner);
    for (int i = 0; i < lines.size(); ++i) {
        const bool isTitle = i == 0;
        const QFontMetrics& metrics = isTitle ? titleMetrics : captionMetrics;
        painter.setFont(isTitle ? titleFont : captionFont);
        const ColorName colorName =
            isTitle ? ColorName::primary : (i == 1 ? ColorName::secondary : ColorName::tertiary);
        painter.setPen(palette::color(colorName, palette()));
        painter.drawText(QRect(left, y, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(isolatedLine(lines[i]), Qt::ElideRight, width));
        y += metrics.height() + kLineSpacing;
    }
    painter.restore();
}

} // namespace quorvel
