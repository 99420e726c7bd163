#include "system/AtomicFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace atomic_file_write {

std::function<void(const QString&)>& beforeReplaceHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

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

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

FileIdentity identityOf(const struct stat& info) {
    return {true, quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

struct Snapshot {
    QByteArray bytes;
    FileIdentity identity;
};

// Reads the whole file without blocking on a FIFO or device; the identity is the one the bytes
// were read from. A file written while it was read is read again.
std::optional<QString> readSnapshot(const QString& path, Snapshot& snapshot) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        snapshot = {};
        Descriptor file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
        if (file.fd < 0) {
            if (errno == ENOENT)
                return std::nullopt;
            return QStringLiteral("the file could not be read (%1)").arg(systemError(errno));
        }
        struct stat before {};
        if (::fstat(file.fd, &before) != 0)
            return QStringLiteral("the file could not be read (%1)").arg(systemError(errno));
        if (!S_ISREG(before.st_mode))
            return QStringLiteral("it is not a regular file");
        QByteArray bytes;
        bytes.reserve(qsizetype(before.st_size));
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t count = ::read(file.fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return QStringLiteral("the file could not be read (%1)").arg(systemError(errno));
            if (count == 0)
                break;
            bytes.append(buffer, qsizetype(count));
        }
        struct stat after {};
        if (::fstat(file.fd, &after) != 0)
            return QStringLiteral("the file could not be read (%1)").arg(systemError(errno));
        const FileIdentity identity = identityOf(after);
        if (identity == identityOf(before) && identity.size == bytes.size()) {
            snapshot = {bytes, identity};
            return std::nullopt;
        }
    }
    return QStringLiteral("it kept changing while it was read");
}

} // namespace atomic_file_write

using namespace atomic_file_write;

FileIdentity fileIdentity(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return identityOf(info);
}

AtomicFileWriter::AtomicFileWriter(const QString& path)
    : m_file(resolvedTarget(path)) {
    // Never write the file in place: a failure half-way would leave it cut short.
    m_file.setDirectWriteFallback(false);
}

std::optional<QString> AtomicFileWriter::open(std::optional<QFileDevice::Permissions> permissions) {
    if (!m_file.open(QIODevice::WriteOnly))
        return m_file.errorString();
    if (permissions && !m_file.setPermissions(*permissions)) {
        const QString reason = m_file.errorString();
        m_file.cancelWriting();
        return reason;
    }
    return std::nullopt;
}

bool AtomicFileWriter::write(const QByteArray& bytes) {
    if (!m_failure.isEmpty())
        return false;
    if (!m_file.isOpen()) {
        m_failure = QStringLiteral("the file is not open");
        return false;
    }
    if (m_file.write(bytes) == bytes.size())
        return true;
    m_failure = m_file.errorString();
    return false;
}

std::optional<QString> flushToDisk(QFileDevice& file) {
    if (!file.flush())
        return file.errorString();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    if (::fdatasync(file.handle()) != 0)
        return systemError(errno);
    return std::nullopt;
}

std::optional<FileWriteError> AtomicFileWriter::commit(const std::optional<FileIdentity>& expected) {
    using Kind = FileWriteError::Kind;
    // QSaveFile's own commit renames even when its final flush failed (a full disk shows only
    // then), which would put an empty or cut-short file in place: everything is checked first.
    if (m_failure.isEmpty() && m_file.isOpen()) {
        if (const auto failure = flushToDisk(m_file))
            m_failure = *failure;
    }
    if (!m_failure.isEmpty() || !m_file.isOpen()) {
        m_file.cancelWriting(); // the temporary file goes with m_file
        return FileWriteError{Kind::failed, m_failure.isEmpty() ? m_file.errorString() : m_failure};
    }
    if (expected) {
        if (const auto& hook = beforeReplaceHook())
            hook(m_file.fileName());
        if (fileIdentity(m_file.fileName()) != *expected) {
            m_file.cancelWriting();
            return FileWriteError{Kind::changedSinceRead,
                                  QStringLiteral("the file was changed by another program meanwhile")};
        }
    }
    if (!m_file.commit())
        return FileWriteError{Kind::failed, m_file.errorString()};
    return std::nullopt;
}

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& contents,
                                           std::optional<QFileDevice::Permissions> permissions) {
    AtomicFileWriter file(path);
    if (const auto failure = file.open(permissions))
        return failure;
    file.write(contents);
    if (const auto failure = file.commit())
        return failure->message;
    return std::nullopt;
}

std::optional<QString> editFileChecked(const QString& path, const FileEdit& edit,
                                       std::optional<QFileDevice::Permissions> permissions, int attempts) {
    const QString target = resolvedTarget(path);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        Snapshot snapshot;
        if (const auto failure = readSnapshot(target, snapshot))
            return failure;
        const FileEditResult result = edit(snapshot.bytes);
        if (result.error)
            return result.error;
        if (!result.replacement)
            return std::nullopt;
        AtomicFileWriter file(target);
        if (const auto failure = file.open(permissions))
            return failure;
        file.write(*result.replacement);
        const auto failure = file.commit(snapshot.identity);
        if (!failure)
            return std::nullopt;
        if (failure->kind != FileWriteError::Kind::changedSinceRead)
            return failure->message;
    }
    return QStringLiteral("another program kept changing it while it was being updated, so it was left "
                          "as it is; try again");
}

std::optional<QString> ensurePrivateFolder(const QString& path) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("could not create the folder %1").arg(info.absolutePath());
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("could not create the folder %1 (%2)").arg(path, systemError(errno));
    struct stat status {};
    if (::lstat(encoded.constData(), &status) != 0)
        return QStringLiteral("could not create the folder %1 (%2)").arg(path, systemError(errno));
    // A link the user put there leads where they chose: it is followed, its target left as it is.
    if (S_ISLNK(status.st_mode))
        return QFileInfo(path).isDir() ? std::nullopt
                                       : std::optional(QStringLiteral("%1 is not a folder").arg(path));
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if ((status.st_mode & 077) != 0 && status.st_uid == ::geteuid() &&
        ::chmod(encoded.constData(), 0700) != 0)
        return QStringLiteral("could not make the folder %1 private (%2)").arg(path, systemError(errno));
    return std::nullopt;
}

void setBeforeReplaceHookForTests(std::function<void(const QString& target)> hook) {
    beforeReplaceHook() = std::move(hook);
}

} // namespace quorvel
