#include "sessions/FileStamp.h"

#include "system/BlockedReads.h"
#include "system/RawFile.h"

#include <QFile>

#include <sys/stat.h>

namespace quorvel {

QDateTime FileStamp::modificationDate() const {
    return QDateTime::fromMSecsSinceEpoch(modifiedNs / 1000000, Qt::UTC);
}

std::optional<FileStamp> fileStamp(const QByteArray& encodedPath) {
    // Registered: on a hung mount even a stat may not return.
    const BlockedReads::Call call(encodedPath);
    if (call.refused())
        return std::nullopt;
    struct stat info {};
    if (::stat(encodedPath.constData(), &info) != 0)
        return std::nullopt;
    FileStamp stamp;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return stamp;
}

FileStamp fileStamp(const RawFile& file) {
    return {file.device(), file.inode(), file.size(), file.modifiedNs()};
}

std::optional<FileStamp> fileStamp(const QString& path) {
    return fileStamp(QFile::encodeName(path));
}

} // namespace quorvel
