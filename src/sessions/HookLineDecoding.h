#pragma once

#include "model/HookEvent.h"

#include <QByteArrayView>

#include <optional>

namespace quorvel {

// One line of the hook events file, decoded as HookEvent::decode does. The lines the hook helper
// writes take a quick path; a line the quick reader is not sure of goes to the full decoder, so
// the result is the same either way. Any thread.
std::optional<HookEvent> decodeHookLine(QByteArrayView line);

} // namespace quorvel
