#include "views/settings/SessionsSettingsLogic.h"

#include "sessions/HooksManager.h"
#include "terminal/EmbeddedTerminalManager.h"

#include <algorithm>

namespace quorvel {

QList<Provider> coveredProviders(ProviderMode mode) {
    QList<Provider> providers;
    if (mode != ProviderMode::codex)
        providers.append(Provider::claude);
    if (mode != ProviderMode::claude)
        providers.append(Provider::codex);
    return providers;
}

TrackingAction trackingAction(const HooksManager& hooks, ProviderMode mode) {
    const auto installed = [&hooks](Provider provider) {
        return provider == Provider::claude ? hooks.isClaudeInstalled() : hooks.isCodexInstalled();
    };
    for (Provider provider : hooks.installedProviders(mode))
        if (!installed(provider))
            return TrackingAction::install;
    const QList<Provider> covered = coveredProviders(mode);
    if (std::any_of(covered.begin(), covered.end(), installed))
        return TrackingAction::uninstall;
    return TrackingAction::none;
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
