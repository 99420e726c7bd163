#include "support/FullFilesystem.h"

#include <QFile>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::test {

namespace full_filesystem {

constexpr auto kFiller = "/.filler";

} // namespace full_filesystem

FullFilesystem::FullFilesystem(const QString& folder)
    : m_folder(folder) {
    if (::geteuid() == 0)
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            "size=256k,mode=0755") == 0;
}

FullFilesystem::~FullFilesystem() {
    free();
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    else if (m_readOnly)
        ::chmod(QFile::encodeName(m_folder).constData(), 0755);
}

void FullFilesystem::fill() {
    if (m_mounted) {
        const int fd =
            ::open(QFile::encodeName(m_folder + QLatin1String(full_filesystem::kFiller)).constData(),
                   O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        // Block by block, then byte by byte: not one byte is left.
        char block[4096] = {};
        for (size_t size : {sizeof block, size_t(1)}) {
            while (::write(fd, block, size) == ssize_t(size)) {
            }
        }
        ::close(fd);
        return;
    }
    if (m_limited)
        return;
    // Past the limit a write is refused with EFBIG, after a SIGXFSZ that would end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_oldLimit);
    rlimit none = m_oldLimit;
    none.rlim_cur = 0;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &none) == 0);
    m_limited = true;
}

void FullFilesystem::free() {
    if (m_mounted)
        ::unlink(QFile::encodeName(m_folder + QLatin1String(full_filesystem::kFiller)).constData());
    if (m_limited) {
        ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        m_limited = false;
    }
}

bool FullFilesystem::canMakeReadOnly() const {
    return m_mounted || ::geteuid() != 0;
}

void FullFilesystem::makeReadOnly() {
    m_readOnly = true;
    const QByteArray folder = QFile::encodeName(m_folder);
    if (m_mounted)
        QVERIFY(::mount("tmpfs", folder.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                        nullptr) == 0);
    else
        QVERIFY(::chmod(folder.constData(), 0555) == 0);
}

} // namespace quorvel::test
