#include "views/common/Sheet.h"

#include "views/common/EmptyState.h"
#include "views/common/FocusReturn.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/TextStyle.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

namespace quorvel {

Sheet::Sheet(QWidget* parent, const QString& accessibleName)
    : QDialog(parent)
    , m_content(new QVBoxLayout) {
    setWindowModality(Qt::WindowModal);
    setAccessibleName(accessibleName);
    if (!accessibleName.isEmpty())
        setWindowTitle(accessibleName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    m_content->setSpacing(16);
    layout->addLayout(m_content);
    // First of the sheet's own handlers, so that what its buttons start (a launch's terminal)
    // may take the keys after.
    connect(this, &QDialog::finished, this, [this] { giveFocusBack(std::exchange(m_opener, nullptr)); });
}

void Sheet::showEvent(QShowEvent* event) {
    // The control that had the keys when the sheet opened gets them back when it closes.
    if (!event->spontaneous())
        m_opener = focusBehind(this);
    QDialog::showEvent(event);
}

QLabel* Sheet::addTitle(const QString& text) {
    QLabel* label = plainLabel(text, this);
    label->setFont(textstyle::font(TextStyle::headline));
    label->setWordWrap(true);
    m_content->addWidget(label);
    if (accessibleName().isEmpty()) {
        setAccessibleName(text);
        setWindowTitle(text);
    }
    return label;
}

QLabel* Sheet::addMessage(const QString& text) {
    QLabel* label = plainLabel(text, this);
    label->setWordWrap(true);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, palette::color(ColorName::secondary, palette()));
    label->setPalette(colors);
    m_content->addWidget(label);
    return label;
}

void Sheet::addWidget(QWidget* widget) {
    m_content->addWidget(widget);
}

QHBoxLayout* Sheet::buttonRow() {
    if (!m_buttons) {
        m_buttons = new QHBoxLayout;
        m_buttons->addStretch(1);
        static_cast<QVBoxLayout*>(layout())->addLayout(m_buttons);
    }
    return m_buttons;
}

QPushButton* Sheet::addCancelButton(const QString& text) {
    auto* button = new QPushButton(menuText(text), this);
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    buttonRow()->insertWidget(0, button);
    connect(button, &QPushButton::clicked, this, &Sheet::dismiss);
    m_cancelButton = button;
    return button;
}

QPushButton* Sheet::addDefaultButton(const QString& text) {
    auto* button = new QPushButton(menuText(text), this);
    button->setAccessibleName(text);
    button->setDefault(true);
    makeProminent(button);
    buttonRow()->addWidget(button);
    m_defaultButton = button;
    return button;
}

QPushButton* Sheet::addButton(const QString& text) {
    auto* button = new QPushButton(menuText(text), this);
    button->setAccessibleName(text);
    button->setAutoDefault(false);
    QHBoxLayout* row = buttonRow();
    const int at = m_defaultButton ? row->indexOf(m_defaultButton) : row->count();
    row->insertWidget(at, button);
    return button;
}

namespace {

void collectTabStops(const QLayout* layout, QList<QWidget*>& stops) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (const QLayout* inner = item->layout()) {
            collectTabStops(inner, stops);
        } else if (QWidget* widget = item->widget()) {
            if (widget->focusPolicy() & Qt::TabFocus)
                stops.append(widget);
            if (widget->layout())
                collectTabStops(widget->layout(), stops);
        }
    }
}

} // namespace

void Sheet::orderTabsAsLaidOut() {
    QList<QWidget*> stops;
    collectTabStops(layout(), stops);
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

bool Sheet::event(QEvent* event) {
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::LayoutRequest)
        fitHeightToContent();
    return handled;
}

void Sheet::fitHeightToContent() {
    // A window takes its least height from its content's minimum sizes, and a wrapped label's
    // minimum assumes a width of its own: a long error line would be squeezed, or squeeze the
    // fields above it. The least height is what the content needs at the width the sheet has.
    QLayout* root = layout();
    if (!root || !root->hasHeightForWidth())
        return;
    const int needed = root->totalMinimumHeightForWidth(width());
    if (needed <= 0)
        return;
    // A sheet as tall as its content was follows it down too (a deleted row leaves no blank
    // band). What it was is kept here: the minimum height alone cannot tell, since activating
    // the layout (adjustSize does) sets it to the content's new minimum before this runs.
    const bool fitted = m_contentHeight > 0 && height() <= m_contentHeight;
    m_contentHeight = needed;
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
    if (height() < needed || (fitted && height() > needed))
        resize(width(), needed);
}

void Sheet::present() {
    open();
}

void Sheet::dismiss() {
    done(QDialog::Rejected);
}

void Sheet::reject() {
    if (!keepsOpen())
        QDialog::reject();
}

void Sheet::closeEvent(QCloseEvent* event) {
    if (keepsOpen()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Sheet::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel) && m_cancelButton) {
        if (m_cancelButton->isEnabled())
            m_cancelButton->click();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && m_defaultButton) {
        // Only the default button answers Return, whichever button has the focus.
        if (m_defaultButton->isEnabled() && m_defaultButton->isVisible())
            m_defaultButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quorvel
