#pragma once

#include <QString>

#include <sys/resource.h>

namespace quorvel::test {

// A folder where writes fail the way they do on a full disk. Where the test may mount (as root),
// the folder becomes a small tmpfs of its own that fill() fills up: writes then fail with "No space
// left on device". Elsewhere fill() lowers the process's file-size limit to nothing instead: every
// write into a regular file then fails with "File too large", at the same points (Qt's buffered
// write, its flush) as on a full disk. Files written before fill() stay readable either way.
class FullFilesystem {
public:
    // `folder` must exist; what it holds is hidden while a tmpfs is mounted over it.
    explicit FullFilesystem(const QString& folder);
    ~FullFilesystem();
    FullFilesystem(const FullFilesystem&) = delete;
    FullFilesystem& operator=(const FullFilesystem&) = delete;

    bool isTmpfs() const { return m_mounted; }
    void fill();
    // Gives the space back (removes the filler, or restores the limit).
    void free();
    // Makes the whole folder read-only (a read-only remount, or the folder's mode without root).
    void makeReadOnly();
    // Root without the right to mount passes by a folder's mode: no way to make it read-only then.
    bool canMakeReadOnly() const;

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    bool m_readOnly = false;
    rlimit m_oldLimit{};
};

} // namespace quorvel::test
