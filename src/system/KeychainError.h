#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quorvel {

// Failure of a keychain write or delete (reads never fail: a missing or unreadable item is
// simply no value).
class KeychainError : public std::exception {
public:
    enum class Kind { saveFailed, encodingFailed, deleteFailed, keyringLocked, noKeyringService };

    // The secret store refused the item; `status` is the store's error code.
    static KeychainError saveFailed(int status);
    // The value cannot be stored exactly (text that is not valid Unicode, or holds NUL).
    static KeychainError encodingFailed();
    // The item exists but could not be removed; `status` is the store's error code.
    static KeychainError deleteFailed(int status);
    // The keyring holding the item is locked and was not unlocked (its prompt cancelled).
    static KeychainError keyringLocked();
    // No Secret Service answers on the session bus: nothing can be stored or removed.
    static KeychainError noKeyringService();

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    QString description() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    KeychainError(Kind kind, int status);

    Kind m_kind;
    int m_status = 0;
    QByteArray m_what;
};

} // namespace quorvel
