#include "sessions/AtomicFileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace quorvel {

namespace {

QString resolvedTarget(const QString& path) {
    QString target = path;
    // Follow a chain of links by hand: canonicalFilePath() gives nothing when the final target is missing.
    for (int depth = 0; depth < 32; ++depth) {
        const QFileInfo info(target);
        if (!info.isSymLink())
            break;
        const QString next = info.symLinkTarget();
        if (next.isEmpty())
            break;
        target = QDir(info.absolutePath()).absoluteFilePath(next);
    }
    return target;
}

} // namespace

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& contents) {
    QSaveFile file(resolvedTarget(path));
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(contents) != contents.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace quorvel
