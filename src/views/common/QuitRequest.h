#pragma once

#include <QString>

#include <chrono>

namespace quorvel {

class EmbeddedTerminalManager;

// The question an interactive quit asks while `workingAgents` (at least one) agents are working.
QString workingAgentsQuestion(int workingAgents);

// An interactive quit (the menus, Ctrl+Q, the tray). While an agent in the app's terminals is
// working it asks first, Cancel the default, over the active window; asked again meanwhile, that
// one question comes forward. With none working it quits at once. Signals and logout quit
// through quitApplication() directly and never ask.
void requestQuit(EmbeddedTerminalManager* terminals,
                 std::chrono::milliseconds grace = std::chrono::seconds(3));

} // namespace quorvel
