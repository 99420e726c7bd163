#pragma once

#include <QPointer>
#include <QWidget>

class QDialog;

namespace quorvel {

// Sheets and alerts give the keys back, as they close, to the control of their parent window
// that had them when they opened, while that control can still take them; else Qt would hand
// them on down the Tab chain.

// The control of `dialog`'s parent window that has the keys now.
QPointer<QWidget> focusBehind(const QDialog* dialog);
// Gives the keys back to `opener` (nothing when it is gone, hidden or disabled).
void giveFocusBack(const QPointer<QWidget>& opener);
// Both, for a dialog opening now: call it before connecting what its buttons do to `finished`, so
// that a choice made there (a launch's terminal) comes after.
void returnFocusOnClose(QDialog* dialog);

} // namespace quorvel
