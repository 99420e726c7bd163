#include "views/calendar/CalendarReminderRow.h"

#include "views/calendar/CalendarViewLogic.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// A completed reminder fades its fill and symbol; its text is dimmed only as far as it still reads.
constexpr qreal kCompletedOpacity = 0.5;
constexpr qreal kFillOpacity = 0.08;

// The completion circle: an outline in the reminder colour while open, a filled circle with a
// tick once completed.
QIcon completionIcon(bool completed, const QColor& color, int size, qreal ratio) {
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(1.5, 1.5, size - 3, size - 3);
    if (!completed) {
        painter.setPen(QPen(color, 1.5));
        painter.drawEllipse(circle);
        return QIcon(pixmap);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(circle);
    QPen tick(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(tick);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    const qreal s = size;
    painter.drawPolyline(QPolygonF{{s * 0.3, s * 0.52}, {s * 0.45, s * 0.66}, {s * 0.72, s * 0.37}});
    return QIcon(pixmap);
}

void setTextColor(QLabel* label, const QColor& color) {
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
}

} // namespace

CalendarReminderRow::CalendarReminderRow(const Reminder& reminder, QWidget* parent)
    : QWidget(parent)
    , m_reminder(reminder)
    , m_tint(reminderTint(nullptr))
    , m_now(QDateTime::currentDateTime())
    , m_completion(new QToolButton(this))
    , m_title(plainLabel({}, this))
    , m_due(plainLabel({}, this))
    , m_notes(plainLabel({}, this)) {
    m_completion->setAutoRaise(true);
    m_completion->setIconSize(QSize(18, 18));
    m_completion->setCursor(Qt::PointingHandCursor);
    connect(m_completion, &QToolButton::clicked, this, &CalendarReminderRow::toggleCompletedRequested);

    m_title->setFont(textstyle::font(TextStyle::caption, QFont::Bold));
    m_due->setFont(textstyle::font(TextStyle::caption2));
    m_notes->setFont(textstyle::font(TextStyle::caption2));
    for (QLabel* label : {m_title, m_notes})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // one line, cut at the edge

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_title);
    texts->addWidget(m_due);
    texts->addWidget(m_notes);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(6);
    row->addWidget(m_completion, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    refresh();
}

void CalendarReminderRow::setReminder(const Reminder& reminder) {
    if (m_reminder == reminder)
        return;
    m_reminder = reminder;
    refresh();
}

void CalendarReminderRow::setTint(const QColor& tint) {
    if (m_tint == tint)
        return;
    m_tint = tint;
    refresh();
}

void CalendarReminderRow::setNow(const QDateTime& now) {
    // What the moment changes is whether the reminder is overdue.
    const bool changes = isOverdue(m_reminder, m_now) != isOverdue(m_reminder, now);
    m_now = now;
    if (changes)
        refresh();
}

void CalendarReminderRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QWidget::changeEvent(event);
}

void CalendarReminderRow::refresh() {
    const bool completed = m_reminder.isCompleted;
    const QString title = m_reminder.title.isEmpty() ? QStringLiteral("Untitled") : m_reminder.title;
    QFont titleFont = m_title->font();
    titleFont.setStrikeOut(completed);
    m_title->setFont(titleFont);
    m_title->setText(title);

    // Every line reads on the row's own tinted fill.
    const QList<QColor> surface{
        palette::over(palette::withOpacity(m_tint, fillOpacity()), palette::surfaceBehind(this))};
    const auto readable = [&](ColorName name) {
        return palette::readableOn(palette::color(name, palette()), surface);
    };
    const QColor secondary = readable(ColorName::secondary);
    setTextColor(m_title, completed ? secondary : readable(ColorName::primary));
    m_completion->setAccessibleName(completed ? QString::fromLatin1(kReopenText)
                                              : QString::fromLatin1(kCompleteText));
    m_completion->setIcon(
        completionIcon(completed, completed ? palette::withOpacity(secondary, kCompletedOpacity) : m_tint, 18,
                       devicePixelRatioF()));

    const std::optional<QString> due = reminderDueText(m_reminder, m_now);
    m_due->setVisible(due.has_value());
    m_due->setText(due.value_or(QString()));
    setTextColor(m_due, isOverdue(m_reminder, m_now) ? readable(ColorName::red) : secondary);

    const std::optional<QString> notes = reminderNotesLine(m_reminder);
    m_notes->setVisible(notes.has_value());
    m_notes->setText(notes.value_or(QString()));
    setTextColor(m_notes, readable(ColorName::tertiary));

    setAccessibleName(title);
    setAccessibleDescription(
        QStringList{completed ? QStringLiteral("completed") : QStringLiteral("open"), due.value_or(QString())}
            .join(QStringLiteral(", ")));
    update();
}

void CalendarReminderRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(background, palette::withOpacity(m_tint, fillOpacity()));
}

qreal CalendarReminderRow::fillOpacity() const {
    return m_reminder.isCompleted ? kFillOpacity * kCompletedOpacity : kFillOpacity;
}

void CalendarReminderRow::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove =
        menu->addAction(symbols::icon(QStringLiteral("trash")), QString::fromLatin1(kDeleteText));
    connect(remove, &QAction::triggered, this, &CalendarReminderRow::deleteRequested);
    menu->popup(event->globalPos());
}

} // namespace quorvel
