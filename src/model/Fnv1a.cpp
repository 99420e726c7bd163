#include "model/Fnv1a.h"

#include <QByteArray>

namespace quorvel {

quint64 fnv1aHash(QStringView text) {
    constexpr quint64 offsetBasis = 0xcbf29ce484222325ULL;
    constexpr quint64 prime = 0x100000001b3ULL;
    quint64 hash = offsetBasis;
    const QByteArray utf8 = text.toUtf8();
    for (const char byte : utf8) {
        hash ^= static_cast<quint8>(byte);
        hash *= prime;
    }
    return hash;
}

} // namespace quorvel
