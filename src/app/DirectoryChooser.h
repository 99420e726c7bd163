#pragma once

#include <QString>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace quorvel {

// Asks the user for one existing directory in a modal dialog (directories only, no new
// folders, the button reads "Open", `message` as its title). Gives the chosen directory's
// plain path, or none when the user cancels. Main thread.
std::optional<QString> chooseDirectory(const QString& message, QWidget* parent = nullptr);

// The same dialog without waiting for it: shown window-modal over `parent` and gone when closed;
// `onChosen` receives the chosen directory's plain path (nothing is called on cancel). Returns the
// dialog on screen.
QFileDialog* openDirectoryChooser(const QString& message, QWidget* parent,
                                  std::function<void(const QString&)> onChosen);

} // namespace quorvel
