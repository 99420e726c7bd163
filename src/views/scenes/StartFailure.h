#pragma once

#include <QString>

class QMessageBox;

namespace quorvel {

// The window that says why Quorvel stops at start (a store of linked repositories it cannot
// open: damaged, of another kind, or locked by another program), beside the line on standard
// error. Not shown yet; main() shows it and waits for it to close, then exits.
QMessageBox* startFailureBox(const QString& reason);

} // namespace quorvel
