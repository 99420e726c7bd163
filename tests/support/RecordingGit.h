#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quorvel::test {

// Puts a "git" first on PATH that logs each call (its arguments, the git environment variables
// it was given and whether standard input is closed) and then runs the real git. Optionally the
// logged calls first sleep, so tests can overlap calls deterministically. PATH is restored when
// the object dies.
class RecordingGit {
public:
    RecordingGit();
    ~RecordingGit();
    RecordingGit(const RecordingGit&) = delete;
    RecordingGit& operator=(const RecordingGit&) = delete;

    // Seconds each call waits before running git (0: none).
    void setDelay(double seconds);
    // One line per call: "<arguments joined by blanks> | LC_ALL=… GIT_TERMINAL_PROMPT=…
    // GIT_OPTIONAL_LOCKS=… stdin=<closed|open|data>".
    QStringList calls() const;
    void clear();

private:
    QTemporaryDir m_dir;
    QByteArray m_savedPath;
};

} // namespace quorvel::test
