#include "views/issues/EmptyStateCard.h"

#include "views/common/Divider.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/issues/ProgressCaption.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QLabel* centredLine(const QFont& font, QWidget* parent) {
    QLabel* label = plainLabel(QString(), parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette colors = widget->palette();
    colors.setColor(QPalette::WindowText, color);
    widget->setPalette(colors);
}

} // namespace

EmptyStateCard::EmptyStateCard(QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_title(centredLine(textstyle::font(TextStyle::headline), this))
    , m_message(centredLine(textstyle::font(TextStyle::subheadline), this))
    , m_divider(new Divider(this))
    , m_note(centredLine(textstyle::font(TextStyle::caption), this))
    , m_progress(new ProgressCaption(QString(), this))
    , m_button(new QPushButton(this)) {
    setObjectName(QStringLiteral("issuesEmptyCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    // The title with its symbol before it, the pair centred.
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addStretch(1);
    head->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_title->setWordWrap(false);
    head->addWidget(m_title, 0, Qt::AlignVCenter);
    head->addStretch(1);
    column->addLayout(head);
    column->addWidget(m_message);
    // The prompt: its own column, 8 apart.
    auto* prompt = new QVBoxLayout;
    prompt->setSpacing(8);
    prompt->setContentsMargins(0, 2, 0, 0);
    prompt->addWidget(m_divider);
    prompt->addWidget(m_note);
    prompt->addWidget(m_progress, 0, Qt::AlignHCenter);
    m_button->setAutoDefault(false);
    m_button->setFont(textstyle::font(TextStyle::callout));
    prompt->addWidget(m_button, 0, Qt::AlignHCenter);
    column->addLayout(prompt);
    m_note->hide();
    m_progress->hide();
    m_button->hide();
    updateColors();
}

void EmptyStateCard::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    updateColors();
}

void EmptyStateCard::setTitle(const QString& title) {
    m_title->setText(title);
    setAccessibleName(title);
}

void EmptyStateCard::setMessage(const QString& message) {
    m_message->setText(message);
    setAccessibleDescription(message);
}

QString EmptyStateCard::title() const {
    return m_title->text();
}

QString EmptyStateCard::message() const {
    return m_message->text();
}

void EmptyStateCard::setPromptShown(bool shown) {
    m_divider->setVisible(shown);
    if (!shown) {
        setNote(Note::none);
        setProgress(QString());
        setButton(QString(), QString());
    }
}

void EmptyStateCard::setNote(Note kind, const QString& text) {
    m_noteKind = text.isEmpty() ? Note::none : kind;
    m_note->setText(text);
    m_note->setVisible(m_noteKind != Note::none);
    updateColors();
}

void EmptyStateCard::setProgress(const QString& text) {
    m_progress->setText(text);
    m_progress->setVisible(!text.isEmpty());
}

void EmptyStateCard::setButton(const QString& title, const QString& symbol) {
    m_button->setText(menuText(title));
    m_button->setAccessibleName(title);
    m_button->setIcon(symbol.isEmpty()
                          ? QIcon()
                          : symbols::tintedIcon(symbol, palette::color(ColorName::secondary, palette())));
    m_button->setVisible(!title.isEmpty());
}

void EmptyStateCard::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateColors();
}

void EmptyStateCard::updateColors() {
    const QPalette& colors = palette();
    const int side = QFontMetrics(m_title->font()).height();
    m_icon->setPixmap(m_symbol.isEmpty() ? QPixmap()
                                         : symbols::tintedPixmap(m_symbol, QSize(side, side),
                                                                 palette::color(ColorName::primary, colors),
                                                                 devicePixelRatioF()));
    m_icon->setVisible(!m_symbol.isEmpty());
    setTextColor(m_message, palette::color(ColorName::secondary, colors));
    setTextColor(m_note,
                 palette::color(m_noteKind == Note::failure ? ColorName::red : ColorName::tertiary, colors));
}

void EmptyStateCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, palette::withOpacity(palette::color(ColorName::quaternary, palette()), 0.3));
}

} // namespace quorvel
