#pragma once

#include <QByteArray>

namespace quorvel::test {

// Collects what is written to standard output while alive (printed status lines).
class CapturedStdout {
public:
    CapturedStdout();
    ~CapturedStdout();
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;

    // Everything written since construction (or the last take).
    QByteArray take();

private:
    int m_saved = -1;
    int m_file = -1;
    long m_read = 0;
};

} // namespace quorvel::test
