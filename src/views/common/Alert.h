#pragma once

#include <QList>
#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace quorvel {

// One button of an alert, in the order given.
struct AlertButton {
    enum class Role {
        normal,
        // Escape presses it; closing the alert any other way counts as it.
        cancel,
        // Marked as destroying something (red text).
        destructive,
    };
    QString text;
    Role role = Role::normal;
    std::function<void()> action;
    bool enabled = true;
    // Return presses it (at most one button). Without one, Return presses a lone button and
    // nothing otherwise.
    bool isDefault = false;
};

struct AlertSpec {
    QString title;
    // Empty: the alert has no message.
    QString message;
    QList<AlertButton> buttons;
    // Runs once when the alert has gone, after the pressed button's action, however it closed.
    std::function<void()> onClosed;
};

// Shows a window-modal alert over `parent` with QMessageBox::open() and returns at once. Title
// and message are shown as plain text; button texts are taken literally. The box deletes itself
// when it closes.
QMessageBox* showAlert(QWidget* parent, const AlertSpec& spec);

} // namespace quorvel
