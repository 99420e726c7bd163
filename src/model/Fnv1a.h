#pragma once

#include <QString>

namespace quorvel {

// The 64-bit FNV-1a hash of the text's UTF-8 bytes; stable from run to run, unlike qHash.
quint64 fnv1aHash(QStringView text);

} // namespace quorvel
