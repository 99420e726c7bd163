#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

// Which file a path names and how it was when looked at: a file replaced since (another inode or
// device) or written in place (another size or modification time) no longer compares equal.
struct FileIdentity {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The file at `path`, links followed; `exists` is false when there is none.
FileIdentity fileIdentity(const QString& path);

// Why a file was not replaced. Either way the file at the path is as it was.
struct FileWriteError {
    enum class Kind {
        failed,           // the new content could not be written (a full disk, a read-only folder…)
        changedSinceRead, // the file is no longer the one its new content was made from
    };
    Kind kind = Kind::failed;
    QString message;
};

// Replaces a file's contents all at once: the new content goes to a temporary file in the same
// folder, which is flushed, synced to disk and checked, and only then renamed over the file. Any
// failure on the way (a full disk shows only when the buffered bytes are flushed) removes the
// temporary file and leaves the old file whole. A symbolic link is followed and its target
// replaced, so a settings file kept in a dotfiles folder stays linked.
// Every file the app writes goes through here (QSettings' own save file through flushToDisk).
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString& path);

    // The file that will be replaced: `path` with its links followed.
    QString targetPath() const { return m_file.fileName(); }
    // Opens the temporary file. `permissions` are the new file's; without them a file that
    // exists keeps its own and a new one gets the usual ones (umask applied).
    std::optional<QString> open(std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    // False once any write has failed; the first reason is kept for commit().
    bool write(const QByteArray& bytes);
    QString writeFailure() const { return m_failure; }
    // The temporary file's descriptor (for fstat and the like), -1 before open().
    int handle() const { return m_file.handle(); }
    // Puts the new content in place, when every byte is on disk and, with `expected`, the file at
    // the path is still that one (looked at just before the rename). Otherwise nothing changes.
    std::optional<FileWriteError> commit(const std::optional<FileIdentity>& expected = std::nullopt);

private:
    QSaveFile m_file;
    QString m_failure;
};

// Writes `contents` through an AtomicFileWriter; the readable reason of a failure.
std::optional<QString>
writeFileAtomically(const QString& path, const QByteArray& contents,
                    std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Flushes Qt's buffer and syncs the file to disk; the reason when either failed. For save files
// that Qt opens and commits itself (QSettings): their commit renames even after a failed flush.
std::optional<QString> flushToDisk(QFileDevice& file);

// What an edit makes of a file's current bytes: new contents, nothing to write, or a refusal.
struct FileEditResult {
    std::optional<QByteArray> replacement;
    std::optional<QString> error;
};
// `current` is empty for a file that does not exist.
using FileEdit = std::function<FileEditResult(const QByteArray& current)>;

// Reads `path`, asks `edit` for its new contents and writes them only if the file is still the
// one that was read; when someone else changed it meanwhile (an editor saving), it is read and
// edited again, up to `attempts` times, then refused. Returns the reason of a refusal or failure;
// the file is then as it was. Anything but a regular file is refused unread.
std::optional<QString> editFileChecked(const QString& path, const FileEdit& edit,
                                       std::optional<QFileDevice::Permissions> permissions = std::nullopt,
                                       int attempts = 4);

// Makes `path` a folder only its owner can enter (0700), creating it and its parents as needed.
std::optional<QString> ensurePrivateFolder(const QString& path);

// Tests only: runs just before an AtomicFileWriter looks at the file it is about to replace, with
// that file's path, so a test can change the file at exactly that moment. Empty to remove.
void setBeforeReplaceHookForTests(std::function<void(const QString& target)> hook);

} // namespace quorvel
