#pragma once

#include <QString>

namespace quorvel {

// Names the application registers with Qt, the desktop and the session bus.
inline constexpr auto kOrganizationName = "tavrik";
inline constexpr auto kApplicationName = "Quorvel";
inline constexpr auto kDesktopFileName = "com.tavrik.Quorvel";

// True when a windowing system can be reached: a platform plugin chosen explicitly,
// or an X11 or Wayland display in the environment.
bool displayAvailable();

} // namespace quorvel
