#include "system/RawFile.h"

#include "system/BlockedReads.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

RawFile::RawFile(const QString& path)
    : RawFile(QFile::encodeName(path)) {}

RawFile::RawFile(const QByteArray& encodedPath)
    : m_path(encodedPath) {
    open(encodedPath);
}

void RawFile::open(const QByteArray& encodedPath) {
    BlockedReads::Call call(encodedPath);
    if (call.refused()) {
        m_refusal = Refusal::passedOver;
        return;
    }
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    do {
        m_fd = ::open(encodedPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        m_refusal = Refusal::cannotOpen;
        return;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_refusal = S_ISREG(info.st_mode) ? Refusal::cannotOpen : Refusal::notRegular;
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_size = info.st_size;
    m_device = info.st_dev;
    m_inode = info.st_ino;
    m_modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    if (!call.admit(m_device, m_inode, m_size, m_modifiedNs)) {
        m_refusal = Refusal::passedOver;
        ::close(m_fd);
        m_fd = -1;
    }
}

RawFile::~RawFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RawFile::seek(qint64 offset) {
    if (m_fd < 0 || offset < 0)
        return false;
    if (::lseek(m_fd, off_t(offset), SEEK_SET) != off_t(offset))
        return false;
    m_position = offset;
    return true;
}

QByteArray RawFile::read(qsizetype size, bool* failed) {
    QByteArray bytes;
    if (m_fd < 0 || size <= 0)
        return bytes;
    bytes.resize(size);
    bytes.truncate(readInto(bytes.data(), size, failed));
    return bytes;
}

qsizetype RawFile::readInto(char* data, qsizetype size, bool* failed) {
    if (m_fd < 0 || size <= 0)
        return 0;
    BlockedReads::Call call(m_path);
    if (call.refused()) {
        if (failed)
            *failed = true;
        return 0;
    }
    qsizetype filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(m_fd, data + filled, size_t(size - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            if (failed)
                *failed = true;
            break;
        }
        if (got == 0)
            break;
        filled += got;
        // Short of what was asked, exactly at the size the file had when opened: its end then,
        // taken without a further call to be told so (a file grown since was grown after it).
        if (filled < size && m_position + filled == m_size)
            break;
    }
    m_position += filled;
    return filled;
}

qsizetype RawFile::readAt(qint64 offset, char* data, qsizetype size) {
    if (m_fd < 0 || size <= 0 || offset < 0)
        return 0;
    BlockedReads::Call call(m_path);
    if (call.refused())
        return 0;
    qsizetype filled = 0;
    while (filled < size) {
        const ssize_t got = ::pread(m_fd, data + filled, size_t(size - filled), off_t(offset + filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += got;
    }
    return filled;
}

QByteArray RawFile::readAll(bool* failed) {
    QByteArray all;
    // What the size at opening leaves is a good first guess; the file may have grown or shrunk
    // since.
    qsizetype step = qMax<qsizetype>(16384, qsizetype(m_size - m_position) + 1);
    while (true) {
        bool error = false;
        const QByteArray more = read(step, &error);
        all += more;
        if (error && failed)
            *failed = true;
        if (error || more.size() < step)
            return all;
        step = qMax<qsizetype>(step, 16384) * 2;
    }
}

} // namespace quorvel
