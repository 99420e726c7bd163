#pragma once

#include <chrono>

namespace quorvel {

// Ends the application, whatever its windows answer. A window that refuses to close is finishing
// work (a sheet saving); the windows are asked again every 100 ms for up to `grace`, then the
// event loop ends with whatever still runs. A quit asked for while one is under way changes
// nothing.
void quitApplication(std::chrono::milliseconds grace = std::chrono::seconds(3));

} // namespace quorvel
