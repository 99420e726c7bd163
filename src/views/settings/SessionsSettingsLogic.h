#pragma once

#include "model/Provider.h"

namespace quorvel {

class EmbeddedTerminalManager;
class HooksManager;

// Whether the tracking button installs: some provider of the mode whose configuration folder
// exists lacks its hooks. Otherwise (also with no such provider) it uninstalls.
bool trackingButtonInstalls(const HooksManager& hooks, ProviderMode mode);

// Gives every live embedded terminal `lines` of scrollback; one already at that size is left alone.
void applyScrollback(EmbeddedTerminalManager& terminals, int lines);

} // namespace quorvel
