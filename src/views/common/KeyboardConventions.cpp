#include "views/common/KeyboardConventions.h"

#include "terminal/TerminalEmulatorView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace quorvel {

namespace keyboardconventions {

bool isInTerminal(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (qobject_cast<const TerminalEmulatorView*>(widget))
            return true;
    return false;
}

class Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || watched != focus)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier)
            return pressButton(focus, key);
        if (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)
            return openContextMenu(focus, key);
        return false;
    }

private:
    static bool pressButton(QWidget* focus, const QKeyEvent* key) {
        if (!qobject_cast<QPushButton*>(focus) && !qobject_cast<QToolButton*>(focus))
            return false;
        if (!focus->isEnabled() || key->isAutoRepeat())
            return true;
        // Exactly what Space does: pressed on the key's press, clicked on its release (a button
        // with a menu opens it).
        QPointer<QWidget> button(focus);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(button, &press);
        if (button) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(button, &release);
        }
        return true;
    }

    static bool openContextMenu(QWidget* focus, const QKeyEvent* key) {
        if (QApplication::activePopupWidget() || isInTerminal(focus) || !focus->isEnabled())
            return false;
        // Where Qt puts the Menu key's menu: at the control's text cursor or current item.
        const QPoint at = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at), key->modifiers());
        QCoreApplication::sendEvent(focus, &menu);
        return true;
    }
};

} // namespace keyboardconventions

void installKeyboardConventions() {
    static QPointer<QObject> installed;
    if (installed || !qApp)
        return;
    installed = new keyboardconventions::Filter(qApp);
    qApp->installEventFilter(installed);
}

} // namespace quorvel
