#pragma once

#include <QtGlobal>

namespace quorvel {

// Commits of the current branch that its upstream lacks (ahead) and the other way round (behind).
struct AheadBehind {
    qint64 ahead = 0;
    qint64 behind = 0;

    bool operator==(const AheadBehind&) const = default;
};

} // namespace quorvel
