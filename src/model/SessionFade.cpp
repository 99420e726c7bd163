#include "model/SessionFade.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

double sessionFadeOpacity(SessionState state, double minutes) {
    if (state == SessionState::running || state == SessionState::waitingForInput)
        return 0.7;
    // A time in the future (or no usable number) counts as just now; the logarithm would give
    // more than full strength or no number at all.
    const double elapsed = minutes > 0 ? minutes : 0;
    return std::max(0.15, 0.7 - 0.12 * std::log2(elapsed / 10 + 1));
}

} // namespace quorvel
