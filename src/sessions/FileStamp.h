#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvel {

class RawFile;

// What the readers' caches key a file by: its identity, size and modification time. A file whose
// stamp is unchanged is taken to hold what it held.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0; // nanoseconds since 1970

    bool operator==(const FileStamp&) const = default;

    // The modification time as the platform's date (millisecond precision).
    QDateTime modificationDate() const;
};

// The stamp of a regular file or folder, or none when it cannot be read.
std::optional<FileStamp> fileStamp(const QString& path);
std::optional<FileStamp> fileStamp(const QByteArray& encodedPath);
// The stamp of a file open for reading, from its status when it was opened.
FileStamp fileStamp(const RawFile& file);

} // namespace quorvel
