#include "views/common/FilterBar.h"
#include "model/DisplayText.h"

#include "views/common/FocusFrame.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace quorvel {

namespace {

constexpr int kButtonIconSize = 16;

// A symbol drawn in one colour; the name is kept on the button for whoever checks which it shows.
void setSymbol(QToolButton* button, const QString& symbol, const QColor& color, int size = kButtonIconSize) {
    button->setProperty("symbol", symbol);
    const QPixmap source = symbols::icon(symbol).pixmap(size, size);
    QPixmap tinted(source.size());
    tinted.setDevicePixelRatio(source.devicePixelRatio());
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawPixmap(0, 0, source);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), color);
    painter.end();
    button->setIcon(QIcon(tinted));
    button->setIconSize(QSize(size, size));
}

// A toggle that is on: `symbol` in `color` on a round `fill`, as the other toggles fill when on.
void setSymbolOnFill(QToolButton* button, const QString& name, const QString& symbol, const QColor& fill,
                     const QColor& color, int size = kButtonIconSize) {
    button->setProperty("symbol", name);
    const qreal ratio = button->devicePixelRatioF();
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, size, size));
    const int inner = size * 5 / 8;
    const QRect glyph((size - inner) / 2, (size - inner) / 2, inner, inner);
    painter.drawPixmap(glyph, symbols::tintedPixmap(symbol, glyph.size(), color, ratio));
    painter.end();
    button->setIcon(QIcon(pixmap));
    button->setIconSize(QSize(size, size));
}

QToolButton* plainButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::ArrowCursor);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The chips' scroll area. Tab between its remove buttons scrolls as the bar decides (a chip at
// the strip's start), not by the margins QScrollArea keeps around a focused child.
class ChipStrip : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override {
        return QWidget::focusNextPrevChild(next); // NOLINT(bugprone-parent-virtual-call): skips QScrollArea's
    }
};

} // namespace

// One chip: prefix, value and remove button on a capsule.
class FilterBar::Chip : public QWidget {
public:
    Chip(const FilterChip& chip, QWidget* parent)
        : QWidget(parent)
        , m_prefix(plainLabel(QString(), this))
        , m_value(plainLabel(QString(), this))
        , m_remove(plainButton(this)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 3, 8, 3);
        row->setSpacing(4);
        m_prefix->setFont(textstyle::monospaced(TextStyle::caption2));
        m_value->setFont(textstyle::font(TextStyle::caption, QFont::DemiBold));
        row->addWidget(m_prefix);
        row->addWidget(m_value);
        row->addWidget(m_remove);
        setSymbol(m_remove, QStringLiteral("xmark.circle.fill"),
                  palette::color(ColorName::secondary, palette()), 12);
        QPalette colors = m_prefix->palette();
        colors.setColor(QPalette::WindowText, palette::color(ColorName::secondary, palette()));
        m_prefix->setPalette(colors);
        connect(m_remove, &QToolButton::clicked, this, [this] {
            if (m_chip.onRemove)
                m_chip.onRemove();
        });
        set(chip);
    }

    const QString& id() const { return m_chip.id; }
    QToolButton* removeButton() const { return m_remove; }

    // A chip never grows wider than `width` (the strip's): its value is shortened in the middle
    // so that its remove button always fits, and the whole value is its tooltip.
    void fitInto(int width) {
        if (m_width == width)
            return;
        m_width = width;
        showValue();
    }

    void set(const FilterChip& chip) {
        m_chip = chip;
        m_prefix->setText(chip.prefix);
        showValue();
        m_remove->setAccessibleName(QStringLiteral("Remove ") + chip.prefix + QLatin1Char(' ') + chip.value);
        setAccessibleName(chip.prefix + QLatin1Char(' ') + chip.value);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        const QRectF box(rect());
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(capsule,
                         palette::withOpacity(palette::color(ColorName::secondary, palette()), 0.16));
    }

private:
    void showValue() {
        const QString value = isolatedLine(m_chip.value);
        const QMargins margins = layout()->contentsMargins();
        const int others = margins.left() + margins.right() + 2 * layout()->spacing() +
                           m_prefix->sizeHint().width() + m_remove->sizeHint().width();
        const int room = m_width - others;
        const QFontMetrics metrics(m_value->font());
        const bool fits = m_width <= 0 || metrics.horizontalAdvance(value) <= room;
        m_value->setText(fits ? value : metrics.elidedText(value, Qt::ElideMiddle, std::max(room, 0)));
        m_value->setToolTip(fits ? QString() : plainToolTip(m_chip.value));
    }

    FilterChip m_chip;
    int m_width = 0;
    QLabel* m_prefix;
    QLabel* m_value;
    QToolButton* m_remove;
};

FilterBar::FilterBar(QWidget* parent)
    : QWidget(parent)
    , m_frame(new FocusFrame(8, this))
    , m_menuButton(plainButton(m_frame))
    , m_menu(new QMenu(this))
    , m_query(new QLineEdit(m_frame))
    , m_today(plainButton(m_frame))
    , m_clear(plainButton(m_frame))
    , m_strip(new ChipStrip(this))
    , m_chipRow(new QHBoxLayout) {
    auto* bar = new QVBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(6);

    auto* input = new QHBoxLayout(m_frame);
    input->setContentsMargins(0, 0, 0, 0);
    input->setSpacing(6);
    m_menuButton->setMenu(m_menu);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_menuButton->setAccessibleName(QStringLiteral("Add Filter"));
    m_menuButton->setToolTip(QStringLiteral("Add Filter"));
    setSymbol(m_menuButton, QStringLiteral("line.3.horizontal.decrease.circle"),
              palette::color(ColorName::secondary, palette()));
    m_query->setPlaceholderText(QStringLiteral("Filter"));
    m_query->setAccessibleName(QStringLiteral("Filter"));
    m_query->setFrame(false);
    m_query->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette clear = m_query->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_query->setPalette(clear);
    m_clear->setToolTip(QStringLiteral("Clear All Filters"));
    m_clear->setAccessibleName(QStringLiteral("Clear All Filters"));
    setSymbol(m_clear, QStringLiteral("xmark.circle.fill"), palette::color(ColorName::secondary, palette()));
    m_clear->hide();
    m_today->hide();
    input->addWidget(m_menuButton);
    input->addWidget(m_query, 1);
    input->addWidget(m_today);
    input->addWidget(m_clear);
    m_frame->watchFocusOf(m_query);
    bar->addWidget(m_frame);

    auto* chips = new QWidget;
    chips->setLayout(m_chipRow);
    m_chipRow->setContentsMargins(0, 1, 0, 1);
    m_chipRow->setSpacing(6);
    m_chipRow->addStretch(1);
    m_strip->setWidget(chips);
    m_strip->setWidgetResizable(true);
    m_strip->setFrameShape(QFrame::NoFrame);
    // Its remove buttons take the focus; the strip itself is no stop of its own.
    m_strip->setFocusPolicy(Qt::NoFocus);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_strip->viewport()->setAutoFillBackground(false);
    // Without a scroll bar the wheel and the keyboard are the ways along the strip.
    m_strip->viewport()->installEventFilter(this);
    chips->setAutoFillBackground(false);
    m_strip->hide();
    bar->addWidget(m_strip);

    connect(m_strip->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FilterBar::snapStrip);
    connect(m_query, &QLineEdit::textEdited, this, &FilterBar::filterQueryEdited);
    connect(m_today, &QToolButton::clicked, this, [this] {
        if (m_onToggleToday)
            m_onToggleToday();
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (m_onClearAll)
            m_onClearAll();
    });
}

QString FilterBar::filterQuery() const {
    return m_query->text();
}

void FilterBar::setFilterQuery(const QString& text) {
    if (m_query->text() != text)
        m_query->setText(text);
}

void FilterBar::setHasActiveFilters(bool active) {
    m_clear->setVisible(active);
}

void FilterBar::setChips(const QList<FilterChip>& chips) {
    QList<Chip*> next;
    for (const FilterChip& chip : chips) {
        Chip* widget = nullptr;
        for (Chip* existing : std::as_const(m_chips)) {
            if (existing->id() == chip.id) {
                widget = existing;
                break;
            }
        }
        if (widget) {
            m_chips.removeOne(widget);
            widget->set(chip);
        } else {
            widget = new Chip(chip, m_strip->widget());
            widget->removeButton()->installEventFilter(this);
        }
        next.append(widget);
    }
    // Later, not now: the press that removed a chip may still be running in its button.
    for (Chip* gone : std::as_const(m_chips)) {
        m_chipRow->removeWidget(gone);
        gone->hide();
        gone->setParent(nullptr);
        gone->deleteLater();
    }
    m_chips = next;
    // In the order given, before the closing stretch; Tab goes from the bar's clear button through
    // the chips' remove buttons in that order (new widgets otherwise join the window's tab chain last).
    QWidget* before = m_clear;
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chipRow->removeWidget(m_chips.at(i));
        m_chipRow->insertWidget(i, m_chips.at(i));
        QWidget::setTabOrder(before, m_chips.at(i)->removeButton());
        before = m_chips.at(i)->removeButton();
    }
    m_strip->setVisible(!m_chips.isEmpty());
    fitChips();
    if (!m_chips.isEmpty())
        m_strip->setFixedHeight(m_strip->widget()->sizeHint().height());
}

void FilterBar::fitChips() {
    // The strip may not be laid out yet: the bar's own width stands in for it then.
    const int width = m_strip->viewport()->width() > 1 ? m_strip->viewport()->width() : this->width();
    for (Chip* chip : std::as_const(m_chips))
        chip->fitInto(width);
    // Chips that overflow can each be scrolled to the strip's start, the last one too: room past
    // the last chip lets the strip rest at any chip's start.
    const QList<int> starts = chipStarts();
    const int content = m_chipRow->sizeHint().width();
    m_strip->widget()->setMinimumWidth(content > width && !starts.isEmpty() ? starts.last() + width : 0);
    snapStrip();
}

QList<int> FilterBar::chipStarts() const {
    // From the size hints rather than the geometry, which lags behind a change of chips.
    QList<int> starts;
    int x = m_chipRow->contentsMargins().left();
    for (const Chip* chip : m_chips) {
        starts.append(x);
        x += chip->sizeHint().width() + m_chipRow->spacing();
    }
    return starts;
}

void FilterBar::snapStrip() {
    QScrollBar* bar = m_strip->horizontalScrollBar();
    int snapped = 0;
    for (const int start : chipStarts())
        if (start <= bar->value())
            snapped = start;
    if (snapped != bar->value())
        bar->setValue(snapped);
}

void FilterBar::stepStrip(int direction) {
    const QList<int> starts = chipStarts();
    const int value = m_strip->horizontalScrollBar()->value();
    const int at = int(std::upper_bound(starts.cbegin(), starts.cend(), value) - starts.cbegin()) - 1;
    const int next = std::clamp(at + direction, 0, std::max(int(starts.size()) - 1, 0));
    if (next < starts.size())
        m_strip->horizontalScrollBar()->setValue(starts.at(next));
}

bool FilterBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_strip->viewport()) {
        if (event->type() == QEvent::Resize) {
            fitChips();
        } else if (event->type() == QEvent::Wheel) {
            // A chip a notch (40 px of a touchpad's travel).
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 3 : wheel->pixelDelta();
            const int travel = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
            // A turn the other way starts afresh.
            if ((travel > 0) != (m_wheelTravel > 0))
                m_wheelTravel = 0;
            m_wheelTravel += travel;
            while (std::abs(m_wheelTravel) >= 40) {
                const int direction = m_wheelTravel > 0 ? -1 : 1;
                stepStrip(direction);
                m_wheelTravel += direction * 40;
            }
            return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        // A remove button reached with Tab brings its chip into view, at the strip's start when
        // it was not wholly in view.
        if (auto* button = qobject_cast<QWidget*>(watched)) {
            const qsizetype index = m_chips.indexOf(static_cast<Chip*>(button->parentWidget()));
            const QList<int> starts = chipStarts();
            if (index >= 0 && index < starts.size()) {
                const int value = m_strip->horizontalScrollBar()->value();
                const int start = starts.at(index);
                if (start < value ||
                    start + m_chips.at(index)->sizeHint().width() > value + m_strip->viewport()->width())
                    m_strip->horizontalScrollBar()->setValue(start);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FilterBar::setTodayFilter(bool active, qint64 count) {
    m_todayActive = active;
    m_todayCount = count;
    updateTodayToggle();
}

void FilterBar::setOnToggleTodayFilter(std::function<void()> action) {
    m_onToggleToday = std::move(action);
    updateTodayToggle();
}

void FilterBar::setOnClearAll(std::function<void()> action) {
    m_onClearAll = std::move(action);
}

void FilterBar::setTodayOffSymbol(const QString& symbol) {
    m_todayOffSymbol = symbol;
    updateTodayToggle();
}

bool FilterBar::isFocused() const {
    return m_frame->isFocused();
}

void FilterBar::updateTodayToggle() {
    m_today->setVisible(m_onToggleToday && m_todayCount >= 1);
    const QString help =
        m_todayActive ? QStringLiteral("Remove Today Filter") : QStringLiteral("Show Today's Plan");
    m_today->setToolTip(help);
    m_today->setAccessibleName(help);
    if (m_todayActive)
        setSymbolOnFill(m_today, QStringLiteral("calendar.circle.fill"), QStringLiteral("calendar"),
                        palette::prominentFill(palette()), palette::prominentText(palette()));
    else
        setSymbol(m_today, m_todayOffSymbol, palette::color(ColorName::secondary, palette()));
}

} // namespace quorvel
