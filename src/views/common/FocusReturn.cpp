#include "views/common/FocusReturn.h"

#include <QApplication>
#include <QDialog>

namespace quorvel {

QPointer<QWidget> focusBehind(const QDialog* dialog) {
    const QWidget* over = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QWidget* focus = over ? over->focusWidget() : QApplication::focusWidget();
    if (!focus || focus->window() == dialog)
        return nullptr;
    return focus;
}

void giveFocusBack(const QPointer<QWidget>& opener) {
    if (!opener || !opener->isVisible() || !opener->isEnabled())
        return;
    // Without a window manager nothing activates the window again.
    if (!QApplication::activeWindow())
        opener->window()->activateWindow();
    opener->setFocus(Qt::OtherFocusReason);
}

void returnFocusOnClose(QDialog* dialog) {
    const QPointer<QWidget> opener = focusBehind(dialog);
    if (opener)
        QObject::connect(dialog, &QDialog::finished, dialog, [opener] { giveFocusBack(opener); });
}

} // namespace quorvel
