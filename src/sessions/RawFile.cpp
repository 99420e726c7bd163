#include "sessions/RawFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel {

RawFile::RawFile(const QString& path)
    : RawFile(QFile::encodeName(path)) {}

RawFile::RawFile(const QByteArray& encodedPath) {
    do {
        m_fd = ::open(encodedPath.constData(), O_RDONLY | O_CLOEXEC);
    } while (m_fd < 0 && errno == EINTR);
}

RawFile::~RawFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray RawFile::read(qsizetype size, bool* failed) {
    QByteArray bytes;
    if (m_fd < 0 || size <= 0)
        return bytes;
    bytes.resize(size);
    qsizetype filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(m_fd, bytes.data() + filled, size_t(size - filled));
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
    }
    bytes.truncate(filled);
    return bytes;
}

QByteArray RawFile::readAll(bool* failed) {
    QByteArray all;
    qsizetype step = 16384;
    while (true) {
        bool error = false;
        const QByteArray more = read(step, &error);
        all += more;
        if (error && failed)
            *failed = true;
        if (error || more.size() < step)
            return all;
        step *= 2;
    }
}

} // namespace quorvel
