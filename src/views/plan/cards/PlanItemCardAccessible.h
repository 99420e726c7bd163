#pragma once

namespace quorvel {

// Screen readers see a plan card as a button named by its issue's title, described by its
// repository line, with two actions: a press selects it and "Expand" opens or closes its inline
// editor. Installed once, by the first card.
void installPlanItemCardAccessible();

} // namespace quorvel
