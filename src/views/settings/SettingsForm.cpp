#include "views/settings/SettingsForm.h"

#include "views/common/Symbols.h"
#include "views/settings/SettingsLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr auto kColorProperty = "quorvelTextColor";
constexpr auto kSymbolProperty = "quorvelSymbol";
constexpr int kSymbolSide = 14;

void applyTextColor(QWidget* widget) {
    const QVariant stored = widget->property(kColorProperty);
    if (!stored.isValid())
        return;
    const auto name = static_cast<ColorName>(stored.toInt());
    QPalette palette = widget->palette();
    const QColor color = palette::color(name, palette);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
    if (auto* label = qobject_cast<QLabel*>(widget); label && widget->property(kSymbolProperty).isValid()) {
        const int side = widget->property("quorvelSymbolSide").toInt();
        label->setPixmap(symbols::tintedPixmap(widget->property(kSymbolProperty).toString(), {side, side},
                                               color, widget->devicePixelRatioF()));
    }
}

// The rounded box behind a section's rows.
class SectionBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const bool dark = palette::isDark(palette());
        painter.fillPath(path, dark
                                   ? palette::withOpacity(palette::color(ColorName::primary, palette()), 0.06)
                                   : palette::color(ColorName::controlBackground, palette()));
        // A cosmetic hairline: the general stroker would outline the whole (tall) box at every
        // paint, this one draws only what is in view.
        QPen pen(palette::color(ColorName::separator, palette()), 1);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawPath(path);
        // Hairlines between the rows.
        const auto* rows = layout();
        for (int i = 1; rows && i < rows->count(); ++i) {
            const QWidget* row = rows->itemAt(i)->widget();
            if (!row || !row->isVisibleTo(this))
                continue;
            const int y = row->geometry().top() - rows->spacing() / 2 - 1;
            painter.drawLine(QPointF(12, y + 0.5), QPointF(width() - 12, y + 0.5));
        }
    }
};

} // namespace

SettingsSection::SettingsSection(const QString& header, QWidget* parent)
    : QWidget(parent)
    , m_header(styledLabel(header, TextStyle::headline, ColorName::secondary))
    , m_box(new SectionBox)
    , m_rows(new QVBoxLayout(m_box)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_header->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(m_header);
    // Only once it has a parent: showing a label without one would open it as a window.
    m_header->setVisible(!header.isEmpty());
    layout->addWidget(m_box);
    m_rows->setContentsMargins(12, 8, 12, 8);
    m_rows->setSpacing(10);
    if (!header.isEmpty())
        setAccessibleName(header);
}

QWidget* SettingsSection::addRowWidget(QWidget* row) {
    m_rows->addWidget(row);
    return row;
}

QWidget* SettingsSection::addWidget(QWidget* widget) {
    return addRowWidget(widget);
}

QWidget* SettingsSection::addRow(const QString& label, QWidget* control) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label);
    text->setTextFormat(Qt::PlainText);
    line->addWidget(text);
    line->addStretch(1);
    line->addWidget(control);
    text->setBuddy(control);
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(label);
    return addRowWidget(row);
}

QHBoxLayout* SettingsSection::addLine() {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    addRowWidget(row);
    return line;
}

QLabel* SettingsSection::addCaption(const QString& text, ColorName color, TextStyle style) {
    QLabel* label = styledLabel(text, style, color);
    label->setWordWrap(true);
    addRowWidget(label);
    return label;
}

void SettingsSection::clearRows() {
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        // A row may be the sender of the signal that rebuilds the section: it leaves the form at
        // once and is deleted when control is back in the event loop.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

SettingsForm::SettingsForm(const QString& title, QWidget* parent)
    : QScrollArea(parent)
    , m_title(title) {
    setObjectName(title);
    setAccessibleName(title);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(24, 18, 24, 24);
    m_layout->setSpacing(18);
    QLabel* heading = styledLabel(title, TextStyle::title2);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    heading->setObjectName(QStringLiteral("paneTitle"));
    m_layout->addWidget(heading);
    setWidget(content);
    viewport()->setAutoFillBackground(false);
}

SettingsSection* SettingsForm::addSection(const QString& header) {
    auto* section = new SettingsSection(header);
    m_layout->addWidget(section);
    return section;
}

void SettingsForm::finish() {
    m_layout->addStretch(1);
}

void SettingsForm::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        for (QWidget* child : findChildren<QWidget*>())
            if (child->property(kColorProperty).isValid())
                applyTextColor(child);
    }
}

void setTextColor(QWidget* widget, ColorName color) {
    widget->setProperty(kColorProperty, static_cast<int>(color));
    applyTextColor(widget);
}

void clearTextColor(QWidget* widget) {
    widget->setProperty(kColorProperty, QVariant());
    widget->setPalette(QPalette());
}

QLabel* styledLabel(const QString& text, TextStyle style, ColorName color, QWidget* parent) {
    auto* label = new SettingsLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textstyle::font(style));
    if (color != ColorName::primary)
        setTextColor(label, color);
    return label;
}

QWidget* symbolLabel(const QString& symbol, const QString& text, ColorName color, TextStyle style,
                     QLabel** textLabel) {
    auto* widget = new QWidget;
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(5);
    auto* icon = new QLabel;
    const int side = style == TextStyle::caption || style == TextStyle::caption2 ? 12 : kSymbolSide;
    icon->setProperty(kSymbolProperty, symbol);
    icon->setProperty("quorvelSymbolSide", side);
    icon->setFixedSize(side, side);
    setTextColor(icon, color);
    line->addWidget(icon, 0, Qt::AlignTop);
    QLabel* label = styledLabel(text, style, color);
    // A short status stays on one line; a sentence wraps.
    label->setWordWrap(text.size() > 48);
    line->addWidget(label, 1);
    widget->setAccessibleName(text);
    if (textLabel)
        *textLabel = label;
    return widget;
}

QWidget* errorLabel(const QString& message, QLabel** textLabel) {
    return symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), message, ColorName::red,
                       TextStyle::caption, textLabel);
}

} // namespace quorvel
