#include "views/common/EmptyState.h"
#include "model/DisplayText.h"

#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {
constexpr int kIconSize = 48;
constexpr int kSmallIconSize = 32;
} // namespace

EmptyState::EmptyState(const QString& symbolName, const QString& title, const QString& description,
                       QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_title(plainLabel(QString(), this))
    , m_description(plainLabel(QString(), this))
    , m_actions(new QHBoxLayout) {
    m_icon->setAlignment(Qt::AlignCenter);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(textstyle::font(TextStyle::title2, QFont::Bold));
    m_title->setWordWrap(true);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    m_description->setMaximumWidth(420);
    m_actions->setSpacing(8);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    // A wrapped title gets the row's width too (centred in the layout it would get a guessed
    // width and lose its second line in a narrow pane).
    auto* titleRow = new QHBoxLayout;
    titleRow->addStretch(1);
    titleRow->addWidget(m_title, 100);
    titleRow->addStretch(1);
    layout->addLayout(titleRow);
    layout->addSpacing(6);
    // Wrapped text needs the width it may use: up to 420, centred by the stretches around it.
    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->addStretch(1);
    descriptionRow->addWidget(m_description, 100);
    descriptionRow->addStretch(1);
    layout->addLayout(descriptionRow);
    layout->addSpacing(14);
    layout->addLayout(m_actions);
    layout->addStretch(1);
    m_actions->addStretch(1);
    m_actions->addStretch(1);

    setTitle(title);
    setDescription(description);
    setSymbol(symbolName);
}

void EmptyState::setSize(Size size) {
    m_size = size;
    const bool small = size == Size::small;
    m_title->setFont(small ? textstyle::font(TextStyle::callout)
                           : textstyle::font(TextStyle::title2, QFont::Bold));
    // A wrapped label centred in the layout gets a guessed width: one line fits a popover.
    m_title->setWordWrap(!small);
    m_description->setFont(small ? textstyle::font(TextStyle::caption) : QFont());
    layout()->setContentsMargins(small ? QMargins(12, 12, 12, 12) : QMargins(24, 24, 24, 24));
    updateColors();
}

void EmptyState::setSymbol(const QString& symbolName) {
    m_symbolName = symbolName;
    updateColors();
}

void EmptyState::setTitle(const QString& title) {
    m_title->setText(isolatedText(title));
    setAccessibleName(title);
}

void EmptyState::setDescription(const QString& description) {
    m_description->setText(isolatedText(description));
    m_description->setVisible(!description.isEmpty());
    setAccessibleDescription(description);
}

QString EmptyState::title() const {
    return m_title->text();
}

QString EmptyState::description() const {
    return m_description->text();
}

QPushButton* EmptyState::addAction(const QString& text, const QString& symbolName, ButtonStyle style) {
    auto* button = new QPushButton(menuText(text), this);
    button->setAccessibleName(text);
    if (!symbolName.isEmpty())
        button->setIcon(symbols::icon(symbolName));
    if (style == ButtonStyle::prominent)
        makeProminent(button);
    // Between the two stretches, after the buttons already there.
    m_actions->insertWidget(m_actions->count() - 1, button);
    if (m_actions->direction() == QBoxLayout::TopToBottom)
        m_actions->setAlignment(button, Qt::AlignHCenter);
    return button;
}

void EmptyState::setActionsStacked(bool stacked) {
    m_actions->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    for (int i = 0; i < m_actions->count(); ++i)
        if (QWidget* widget = m_actions->itemAt(i)->widget())
            m_actions->setAlignment(widget, stacked ? Qt::AlignHCenter : Qt::Alignment());
}

void EmptyState::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        updateColors();
}

void EmptyState::updateColors() {
    const QPalette current = palette();
    const bool small = m_size == Size::small;
    QPalette secondary = m_description->palette();
    secondary.setColor(QPalette::WindowText,
                       palette::color(small ? ColorName::tertiary : ColorName::secondary, current));
    m_description->setPalette(secondary);
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText,
                   palette::color(small ? ColorName::secondary : ColorName::primary, current));
    m_title->setPalette(title);
    // The symbol is drawn in one quiet colour, whatever the theme icon's colours.
    const QIcon icon = m_symbolName.isEmpty() ? QIcon() : symbols::icon(m_symbolName);
    m_icon->setVisible(!icon.isNull());
    if (icon.isNull())
        return;
    const int side = small ? kSmallIconSize : kIconSize;
    QPixmap pixmap = icon.pixmap(side, side);
    QPixmap tinted(pixmap.size());
    tinted.setDevicePixelRatio(pixmap.devicePixelRatio());
    tinted.fill(Qt::transparent);
    {
        QPainter painter(&tinted);
        painter.drawPixmap(0, 0, pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(tinted.rect(),
                         palette::color(small ? ColorName::secondary : ColorName::tertiary, current));
    }
    m_icon->setPixmap(tinted);
}

} // namespace quorvel
