#include "model/Fnv1a.h"

namespace quorvel {

quint64 fnv1aHash(QStringView text) {
    constexpr quint64 offsetBasis = 0xcbf29ce484222325ULL;
    constexpr quint64 prime = 0x100000001b3ULL;
    quint64 hash = offsetBasis;
    for (const char byte : text.toUtf8()) {
        hash ^= static_cast<quint8>(byte);
        hash *= prime;
    }
    return hash;
}

} // namespace quorvel
