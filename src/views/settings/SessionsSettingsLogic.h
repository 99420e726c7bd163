#pragma once

#include "model/Provider.h"

#include <QList>

namespace quorvel {

class EmbeddedTerminalManager;
class HooksManager;

// What the tracking button does, over the agents the mode covers: install when one whose
// configuration folder exists lacks its tracking; else uninstall when one has it; else nothing
// (no button: none of them is on this computer).
enum class TrackingAction { install, uninstall, none };
TrackingAction trackingAction(const HooksManager& hooks, ProviderMode mode);
inline bool trackingButtonInstalls(const HooksManager& hooks, ProviderMode mode) {
    return trackingAction(hooks, mode) == TrackingAction::install;
}
// The agents the mode covers, Claude Code first.
QList<Provider> coveredProviders(ProviderMode mode);

// Gives every live embedded terminal `lines` of scrollback; one already at that size is left alone.
void applyScrollback(EmbeddedTerminalManager& terminals, int lines);

} // namespace quorvel
