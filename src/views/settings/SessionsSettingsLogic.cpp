#include "views/settings/SessionsSettingsLogic.h"

#include "sessions/HooksManager.h"
#include "terminal/EmbeddedTerminalManager.h"

namespace quorvel {

bool trackingButtonInstalls(const HooksManager& hooks, ProviderMode mode) {
    for (Provider provider : hooks.installedProviders(mode)) {
        const bool installed =
            provider == Provider::claude ? hooks.isClaudeInstalled() : hooks.isCodexInstalled();
        if (!installed)
            return true;
    }
    return false;
}

void applyScrollback(EmbeddedTerminalManager& terminals, int lines) {
    for (const auto& entry : terminals.terminals()) {
        if (!entry || entry->scrollbackLines == lines)
            continue;
        if (entry->terminal)
            entry->terminal->setScrollbackLines(lines);
        entry->scrollbackLines = lines;
    }
}

} // namespace quorvel
