#pragma once

#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace quorvel {

// Asks the user for one existing directory (directories only, no new folders, the button reads
// "Open", `message` as its title) without waiting for the answer: the dialog is shown window-modal
// over `parent` with open() and deletes itself when it closes. `onChosen` receives the chosen
// directory's plain path; nothing is called on cancel. Returns the dialog on screen. Main thread.
QFileDialog* openDirectoryChooser(const QString& message, QWidget* parent,
                                  std::function<void(const QString&)> onChosen);

} // namespace quorvel
