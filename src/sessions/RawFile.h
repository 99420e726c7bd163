#pragma once

#include <QByteArray>
#include <QString>

namespace quorvel {

// A file opened for plain sequential reading with as few system calls as possible: the readers
// open thousands of small agent files per refresh, where Qt's buffered file costs several more.
class RawFile {
public:
    explicit RawFile(const QString& path);
    explicit RawFile(const QByteArray& encodedPath);
    ~RawFile();
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Up to `size` more bytes (fewer at the end of the file); `failed` is set on a read error.
    QByteArray read(qsizetype size, bool* failed = nullptr);
    // Everything from the current position to the end; `failed` is set on a read error.
    QByteArray readAll(bool* failed = nullptr);

private:
    int m_fd = -1;
};

} // namespace quorvel
