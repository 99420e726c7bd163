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

QList<CalendarEventBlock::TextLine> CalendarEventBlock::textLines() const {
    using Role = TextLine::Role;
    const QFontMetrics titleMetrics(textstyle::font(TextStyle::caption, QFont::Bold));
    const QFontMetrics captionMetrics(textstyle::font(TextStyle::caption));
    const QRect inner = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const int left = inner.left() + kBarWidth + kTextIndent;
    const int width = std::max(0, inner.right() - left);
    const QString title = titleOf(m_event);
    const QString timeRange = timeRangeText(m_event.start, m_event.end);
    const int twoLines = titleMetrics.height() + kLineSpacing + captionMetrics.height();
    QList<TextLine> lines;
    if (twoLines > inner.height()) {
        // Too short for the lines under each other (a quarter of an hour): the time range follows
        // the title on one line and is shown whole; the title gives way.
        const int timeWidth = captionMetrics.horizontalAdvance(timeRange);
        const int gap = 2 * captionMetrics.horizontalAdvance(QLatin1Char(' '));
        const QString shortTitle =
            titleMetrics.elidedText(title, Qt::ElideRight, std::max(0, width - timeWidth - gap));
        const int titleWidth = shortTitle.isEmpty() ? 0 : titleMetrics.horizontalAdvance(shortTitle) + gap;
        if (!shortTitle.isEmpty())
            lines.append({Role::title, shortTitle, QRect(left, inner.top(), titleWidth, inner.height())});
        lines.append(
            {Role::timeRange, timeRange,
             QRect(left + titleWidth, inner.top(), std::max(0, width - titleWidth), inner.height())});
        return lines;
    }
    QList<std::pair<Role, QString>> texts{{Role::title, title}, {Role::timeRange, timeRange}};
    int textHeight = twoLines;
    if (!m_event.location.isEmpty() && twoLines + kLineSpacing + captionMetrics.height() <= inner.height()) {
        texts.append({Role::location, m_event.location});
        textHeight += kLineSpacing + captionMetrics.height();
    }
    // Centred in the block, padded when there is room for it.
    const int spare = inner.height() - textHeight;
    int y = inner.top() + (spare >= 2 * kTextPadding ? std::max(kTextPadding, spare / 2) : spare / 2);
    for (const auto& [role, text] : texts) {
        const QFontMetrics& metrics = role == Role::title ? titleMetrics : captionMetrics;
        lines.append(
            {role, metrics.elidedText(text, Qt::ElideRight, width), QRect(left, y, width, metrics.height())});
        y += metrics.height() + kLineSpacing;
    }
    return lines;
}

void CalendarEventBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A past event fades its fill and bar; its text only dims as far as it still reads on them.
    const qreal opacity = m_isPast ? kPastOpacity : 1.0;
    const QColor tint = color();
    const QColor fill = palette::withOpacity(tint, 0.1 * opacity);

    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(background, fill);

    const QRect inner = rect().adjusted(kPadding, kPadding, -kPadding, -kPadding);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(inner.left(), inner.top(), kBarWidth, inner.height()), 2, 2);
    painter.fillPath(bar, palette::withOpacity(tint, opacity));
    const QList<QColor> surface{palette::over(fill, palette::surfaceBehind(this))};

    const QFont titleFont = textstyle::font(TextStyle::caption, QFont::Bold);
    const QFont captionFont = textstyle::font(TextStyle::caption);
    painter.save();
    painter.setClipRect(inner);
    for (const TextLine& line : textLines()) {
        const bool isTitle = line.role == TextLine::Role::title;
        painter.setFont(isTitle ? titleFont : captionFont);
        const ColorName colorName = isTitle && !m_isPast                                ? ColorName::primary
                                    : isTitle || line.role == TextLine::Role::timeRange ? ColorName::secondary
                                                                                        : ColorName::tertiary;
        painter.setPen(palette::readableOn(palette::color(colorName, palette()), surface));
        painter.drawText(line.rect, Qt::AlignLeft | Qt::AlignVCenter, isolatedLine(line.text));
    }
    painter.restore();
}

} // namespace quorvel
