#include "views/common/KeyboardConventions.h"

#include "terminal/TerminalEmulatorView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>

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
        // Any button, the app's own painted ones included (the branch picker, the sidebar's
        // rows and segments); a check box or radio button keeps Return for its dialog.
        auto* button = qobject_cast<QAbstractButton*>(focus);
        if (!button || qobject_cast<QCheckBox*>(focus) || qobject_cast<QRadioButton*>(focus))
            return false;
        if (!focus->isEnabled() || key->isAutoRepeat())
            return true;
        // Exactly what Space does: pressed on the key's press, clicked on its release (a button
        // with a menu opens it).
        QPointer<QAbstractButton> pressed(button);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(pressed, &press);
        if (pressed) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(pressed, &release);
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
