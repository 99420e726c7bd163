#pragma once

#include "system/KeychainError.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

// The app's small secrets (GitHub tokens, the analytics device identifier) in the user's
// secret store (the Secret Service through QtKeychain): one item per key, under the service
// "com.tavrik.Quorvel" with the key as the account. Never falls back to a plain-text file.
//
// The secret store answers over D-Bus, so every operation is asynchronous: callers co_await
// them on the main thread, which stays free meanwhile (no nested event loop).
namespace KeychainStore {

inline constexpr char serviceName[] = "com.tavrik.Quorvel";

// The stored value, or none when there is no item, the store cannot be reached or refuses,
// or the stored bytes are not UTF-8. Never throws. A lookup never creates a keyring, and a
// missing item never makes the store ask the user anything (only an existing item in a locked
// keyring asks for that keyring to be unlocked); a save may do both.
QCoro::Task<std::optional<QString>> load(QString key);

// What a read found, for callers that must tell "nothing stored" from "stored, but out of reach".
struct ReadResult {
    enum class Status { found, missing, locked, noService };
    Status status = Status::missing;
    std::optional<QString> value; // with `found`
};
// load(), and when it gives nothing, whether an item is there all the same: in a keyring that
// stayed locked (its unlock prompt cancelled), or behind no running keyring service.
QCoro::Task<ReadResult> read(QString key);

// Stores the value, replacing an earlier one in a single step: when the store refuses, the
// earlier value is still there. Throws KeychainError (encodingFailed before touching the store
// when the text cannot be stored exactly, noKeyringService when no store runs, saveFailed when
// the store refuses).
QCoro::Task<void> save(QString key, QString value);

// Removes the item; no item is fine. Throws KeychainError when an item may still be there, so a
// sign-out can say so: keyringLocked when it sits in a keyring that stayed locked,
// noKeyringService when no store runs, deleteFailed when the store refused.
QCoro::Task<void> remove(QString key);

} // namespace KeychainStore

} // namespace quorvel
