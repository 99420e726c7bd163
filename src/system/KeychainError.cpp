#include "system/KeychainError.h"

namespace quorvel {

KeychainError::KeychainError(Kind kind, int status)
    : m_kind(kind)
    , m_status(status)
    , m_what(description().toUtf8()) {}

KeychainError KeychainError::saveFailed(int status) {
    return KeychainError(Kind::saveFailed, status);
}

KeychainError KeychainError::encodingFailed() {
    return KeychainError(Kind::encodingFailed, 0);
}

KeychainError KeychainError::deleteFailed(int status) {
    return KeychainError(Kind::deleteFailed, status);
}

QString KeychainError::description() const {
    switch (m_kind) {
    case Kind::saveFailed:
        return QStringLiteral("Keychain save failed with status %1").arg(m_status);
    case Kind::encodingFailed:
        return QStringLiteral("Failed to encode value for Keychain storage");
    case Kind::deleteFailed:
        return QStringLiteral("Keychain delete failed with status %1").arg(m_status);
    }
    return {};
}

} // namespace quorvel
