#pragma once

#include <optional>

namespace quorvel::motion {

// The desktop's wish for less motion (GNOME's enable-animations, read once through the settings
// portal; QUORVEL_REDUCE_MOTION=1 forces it). Until the answer arrives: false.
bool reduced();
void setReducedForTesting(std::optional<bool> value);

// Whether a change of state (a selection, an opening card) animates: not when the desktop asks
// for less motion, nor where pictures of the screens are taken, which must show the end state.
bool transitionsEnabled();
void setTransitionsEnabled(bool enabled);

} // namespace quorvel::motion
