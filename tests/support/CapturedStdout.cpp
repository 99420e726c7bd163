#include "support/CapturedStdout.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace quorvel::test {

CapturedStdout::CapturedStdout() {
    std::fflush(stdout);
    char path[] = "/tmp/quorvel-stdout.XXXXXX";
    m_file = ::mkstemp(path);
    ::unlink(path);
    m_saved = ::dup(STDOUT_FILENO);
    ::dup2(m_file, STDOUT_FILENO);
}

CapturedStdout::~CapturedStdout() {
    std::fflush(stdout);
    ::dup2(m_saved, STDOUT_FILENO);
    ::close(m_saved);
    ::close(m_file);
}

QByteArray CapturedStdout::take() {
    std::fflush(stdout);
    QByteArray result;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::pread(m_file, buffer, sizeof buffer, m_read);
        if (count <= 0)
            break;
        result.append(buffer, count);
        m_read += count;
    }
    return result;
}

} // namespace quorvel::test
