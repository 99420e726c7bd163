#include "views/calendar/CalendarTimelineView.h"

#include "views/calendar/CalendarEventBlock.h"
#include "views/common/Palette.h"
#include "views/common/TextStyle.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

namespace quorvel {

namespace {
constexpr int kLabelWidth = 44;
constexpr int kLineLeft = 50; // label box and spacing
constexpr int kBlockLeft = 54;
constexpr int kBlockRight = 4;
constexpr int kMarkerDot = 8;
constexpr int kMarkerDotLeft = 46;
} // namespace

// The hour rows: labels and lines.
class CalendarTimelineView::Canvas : public QWidget {
public:
    Canvas(CalendarTimelineView* owner)
        : QWidget(owner)
        , m_owner(owner) {}

    QSize sizeHint() const override { return {240, height()}; }

protected:
    void resizeEvent(QResizeEvent*) override { m_owner->layoutBlocks(); }

    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const TimelineGeometry& geometry = m_owner->geometry();
        const QFont font = textstyle::font(TextStyle::caption2);
        painter.setFont(font);
        const int lineHeight = QFontMetrics(font).height();
        const QColor labelColor = palette::color(ColorName::tertiary, palette());
        const QColor lineColor = palette::color(ColorName::quaternary, palette());
        for (int hour = geometry.firstHour; hour <= geometry.lastHour; ++hour) {
            const int top = qRound((hour - geometry.firstHour) * geometry.hourHeight);
            if (top > event->rect().bottom() || top + geometry.hourHeight < event->rect().top())
                continue;
            painter.setPen(labelColor);
            painter.drawText(QRect(0, top, kLabelWidth, lineHeight), Qt::AlignRight | Qt::AlignTop,
                             hourLabel(hour));
            painter.fillRect(QRectF(kLineLeft, top, width() - kLineLeft, 0.5), lineColor);
        }
    }

private:
    CalendarTimelineView* m_owner;
};

// The current-time line, over the blocks.
class CalendarTimelineView::Marker : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor red = palette::color(ColorName::red, palette());
        painter.setPen(Qt::NoPen);
        painter.setBrush(red);
        painter.drawEllipse(QRectF(kMarkerDotLeft, 0, kMarkerDot, kMarkerDot));
        painter.fillRect(QRectF(kMarkerDotLeft + kMarkerDot, kMarkerDot / 2.0 - 0.75, width(), 1.5), red);
    }
};

CalendarTimelineView::CalendarTimelineView(QWidget* parent, Clock clock)
    : QScrollArea(parent)
    , m_clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); })
    , m_currentTime(m_clock())
    , m_canvas(new Canvas(this))
    , m_marker(new Marker(m_canvas))
    , m_ticker(new QTimer(this)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setAccessibleName(QStringLiteral("Timeline"));
    const int rows = m_geometry.lastHour - m_geometry.firstHour + 1;
    m_canvas->setFixedHeight(qRound(rows * m_geometry.hourHeight));
    setWidget(m_canvas);
    viewport()->setAutoFillBackground(false);
    m_canvas->setAutoFillBackground(false);
    m_marker->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ticker->setInterval(kClockIntervalMs);
    connect(m_ticker, &QTimer::timeout, this, &CalendarTimelineView::tick);
}

void CalendarTimelineView::setEvents(const QList<CalendarEvent>& events) {
    if (m_events == events)
        return;
    m_events = events;
    QHash<QString, CalendarEventBlock*> kept;
    for (const CalendarEvent& event : events) {
        CalendarEventBlock* block = m_blocks.take(event.id);
        if (block)
            block->setEvent(event);
        else
            block = new CalendarEventBlock(event, m_canvas);
        kept.insert(event.id, block);
        block->raise(); // later events above earlier ones
        block->show();
    }
    qDeleteAll(m_blocks);
    m_blocks = kept;
    m_marker->raise();
    layoutBlocks();
}

void CalendarTimelineView::layoutBlocks() {
    const QDate day = m_currentTime.toLocalTime().date();
    const int width = m_canvas->width() - kBlockLeft - kBlockRight;
    for (const CalendarEvent& event : m_events) {
        CalendarEventBlock* block = m_blocks.value(event.id);
        if (!block)
            continue;
        const TimelinePlacement placement = placeEvent(event, day, m_geometry);
        block->setGeometry(kBlockLeft, qRound(placement.yOffset), std::max(width, 0),
                           qRound(placement.drawnHeight));
        block->setPast(isPast(event, m_currentTime));
    }
    m_marker->setGeometry(0, markerTop(), m_canvas->width(), kMarkerDot);
}

int CalendarTimelineView::markerTop() const {
    return qRound(markerY(m_currentTime, m_geometry)) - kMarkerDot / 2;
}

void CalendarTimelineView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    m_currentTime = m_clock();
    layoutBlocks();
    // Once the rows are laid out.
    QTimer::singleShot(kScrollDelayMs, this, &CalendarTimelineView::scrollToCurrentHour);
    m_ticker->start();
}

void CalendarTimelineView::hideEvent(QHideEvent* event) {
    m_ticker->stop();
    QScrollArea::hideEvent(event);
}

void CalendarTimelineView::tick() {
    m_currentTime = m_clock();
    layoutBlocks();
}

void CalendarTimelineView::scrollToCurrentHour() {
    const int hour = scrollHour(m_currentTime);
    verticalScrollBar()->setValue(qRound((hour - m_geometry.firstHour) * m_geometry.hourHeight));
}

} // namespace quorvel
