#pragma once

#include "system/DebugLine.h"

#include <QByteArray>

namespace quorvel::test {

// Collects the debug lines printed while alive (logged or not), each followed by a line break.
class CapturedDebugLines {
public:
    CapturedDebugLines()
        : m_previous(setDebugLineObserver([this](const QString& line) { m_lines += line.toUtf8() + '\n'; })) {
    }
    ~CapturedDebugLines() { setDebugLineObserver(std::move(m_previous)); }
    CapturedDebugLines(const CapturedDebugLines&) = delete;
    CapturedDebugLines& operator=(const CapturedDebugLines&) = delete;

    // Everything printed since construction (or the last take).
    QByteArray take() { return std::exchange(m_lines, {}); }

private:
    QByteArray m_lines;
    DebugLineObserver m_previous;
};

} // namespace quorvel::test
