#pragma once

#include "model/SessionState.h"

namespace quorvel {

// The opacity of a session row: full strength (0.7) while the agent runs or waits, otherwise
// fading with the minutes since the session was last active down to 0.15.
double sessionFadeOpacity(SessionState state, double minutes);

} // namespace quorvel
