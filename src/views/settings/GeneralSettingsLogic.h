#pragma once

#include "model/Provider.h"

#include <QString>

#include <optional>

namespace quorvel {

class MenuBarViewModel;

// After the provider mode changed from `previous` to `current`: a single-provider mode shows that
// provider; "Both" keeps the filter. Nothing happens when the mode did not change.
void handleProviderModeChange(MenuBarViewModel& coordinator, ProviderMode previous, ProviderMode current);

// A tool the user chose for the toolbar: an executable file or a .desktop entry.
struct ToolChoice {
    QString path;
    QString name;
};
// The choice made of a chosen file: a .desktop file is named by its Name= entry (else its file
// name), an executable by its file name without extension. The reason when the file is neither.
struct ToolChoiceResult {
    std::optional<ToolChoice> choice;
    QString error;
};
ToolChoiceResult toolChoice(const QString& path);

} // namespace quorvel
