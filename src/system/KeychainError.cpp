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

KeychainError KeychainError::keyringLocked() {
    return KeychainError(Kind::keyringLocked, 0);
}

KeychainError KeychainError::noKeyringService() {
    return KeychainError(Kind::noKeyringService, 0);
}

QString KeychainError::description() const {
    switch (m_kind) {
    case Kind::saveFailed:
        return QStringLiteral("Keychain save failed with status %1").arg(m_status);
    case Kind::encodingFailed:
        return QStringLiteral("Failed to encode value for Keychain storage");
    case Kind::deleteFailed:
        return QStringLiteral("Keychain delete failed with status %1").arg(m_status);
    case Kind::keyringLocked:
        return QStringLiteral("Your keyring is locked and was not unlocked.");
    case Kind::noKeyringService:
        return QStringLiteral("No keyring service is running on this computer (such as GNOME Keyring or "
                              "KWallet).");
    }
    return {};
}

} // namespace quorvel
