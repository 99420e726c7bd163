#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel {

// Replaces the file's contents all at once (a temporary file in the same folder, then a rename),
// so a reader never sees half a file. A symbolic link is followed and its target replaced, so a
// settings file kept in a dotfiles folder stays linked. Returns the readable reason of a failure.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& contents);

} // namespace quorvel
