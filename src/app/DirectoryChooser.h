#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace quorvel {

// Asks the user for one existing directory in a modal dialog (directories only, no new
// folders, the button reads "Open", `message` as its title). Gives the chosen directory's
// plain path, or none when the user cancels. Main thread.
std::optional<QString> chooseDirectory(const QString& message, QWidget* parent = nullptr);

} // namespace quorvel
