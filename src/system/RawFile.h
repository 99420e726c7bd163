#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace quorvel {

namespace BlockedReads {
class Call;
}

// A file another program writes (the agents' history, transcripts, summaries and rollouts, the
// hook events file), opened for plain reading. It is opened without blocking and taken only when
// it is a regular file: a FIFO, device or folder in its place is refused, where a blocking open
// would wait for a writer that never comes. Its bytes are copied with read(), never mapped: the
// other program may truncate it at any moment, which would kill a process reading a mapping. Each
// call is registered with BlockedReads, so one that hangs (a network mount) can be abandoned and
// its file passed over. Few system calls: the readers open thousands of these per refresh.
class RawFile {
public:
    enum class Refusal {
        none,
        cannotOpen, // missing, unreadable
        notRegular, // a FIFO, socket, device or folder
        passedOver, // a read of it hung, or reads are stopped
    };

    explicit RawFile(const QString& path);
    explicit RawFile(const QByteArray& encodedPath);
    ~RawFile();
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    Refusal refusal() const { return m_refusal; }

    // The file's status when it was opened.
    qint64 size() const { return m_size; }
    quint64 device() const { return m_device; }
    quint64 inode() const { return m_inode; }
    qint64 modifiedNs() const { return m_modifiedNs; } // nanoseconds since 1970

    // Moves the read position; false when closed or on an error.
    bool seek(qint64 offset);
    // Up to `size` more bytes (fewer at the end of the file); `failed` is set on a read error.
    QByteArray read(qsizetype size, bool* failed = nullptr);
    // The same into memory the caller owns and reuses: the byte count read (fewer at the end).
    qsizetype readInto(char* data, qsizetype size, bool* failed = nullptr);
    // Up to `size` bytes from `offset`, into memory the caller owns, leaving the read position
    // alone: the byte count read (fewer at the end, or on an error).
    qsizetype readAt(qint64 offset, char* data, qsizetype size);
    // Everything from the current position to the end; `failed` is set on a read error. A file
    // cut short meanwhile gives what was still there.
    QByteArray readAll(bool* failed = nullptr);

private:
    void open(const QByteArray& encodedPath);

    QByteArray m_path;
    int m_fd = -1;
    Refusal m_refusal = Refusal::none;
    qint64 m_size = 0;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_modifiedNs = 0;
    qint64 m_position = 0; // the read position, kept here to save a system call asking for it
};

} // namespace quorvel
