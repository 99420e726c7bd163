#include "sessions/EventsFileCompaction.h"

#include "system/AtomicFileWrite.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace {

// Closes the descriptor (and so lets go of its lock) when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

QByteArray eventsFileLine(const HookEvent& event) {
    // A JSON object writes its keys in order: "provider" comes just before "session_id", as in
    // the helper's lines, so a replay finds both at a glance.
    QJsonObject object{{QStringLiteral("event"), rawValue(event.event)},
                       {QStringLiteral("session_id"), event.sessionId},
                       {QStringLiteral("timestamp"), event.timestamp}};
    if (event.cwd)
        object.insert(QStringLiteral("cwd"), *event.cwd);
    if (event.provider)
        object.insert(QStringLiteral("provider"), rawValue(*event.provider));
    if (event.transcriptPath)
        object.insert(QStringLiteral("transcript_path"), *event.transcriptPath);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compactedEventLines(const QHash<QString, HookEvent>& events, const QList<HookEvent>& orphans) {
    QList<const HookEvent*> newest;
    newest.reserve(events.size());
    for (const HookEvent& event : events)
        newest.append(&event);
    std::stable_sort(newest.begin(), newest.end(),
                     [](const HookEvent* a, const HookEvent* b) { return a->timestamp < b->timestamp; });
    QByteArray lines;
    for (const HookEvent* event : std::as_const(newest))
        lines += eventsFileLine(*event) + '\n';
    for (const HookEvent& orphan : orphans)
        lines += eventsFileLine(orphan) + '\n';
    return lines;
}

EventsFileCompaction compactEventsFile(const QString& path, quint64 inode, quint64 offset,
                                       const QByteArray& compacted) {
    using Outcome = EventsFileCompaction::Outcome;
    EventsFileCompaction result;
    // Without blocking, and only a regular file: a FIFO in its place would wait for a writer.
    Descriptor old{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (old.fd < 0) {
        result.outcome = Outcome::replaced;
        return result;
    }
    struct stat info {};
    if (::fstat(old.fd, &info) != 0 || !S_ISREG(info.st_mode) || quint64(info.st_ino) != inode ||
        quint64(info.st_size) < offset) {
        result.outcome = Outcome::replaced;
        return result;
    }
    if (::flock(old.fd, LOCK_EX | LOCK_NB) != 0) {
        result.outcome = errno == EWOULDBLOCK ? Outcome::busy : Outcome::failed;
        return result;
    }
    // Locked: every line any helper will write to this file is in it now.
    QFile reader;
    if (!reader.open(old.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) ||
        !reader.seek(qint64(offset)))
        return result;
    const QByteArray tail = reader.readAll();
    reader.close();
    // A line cut short (a helper that died in its write) would join the next one: left behind.
    const QByteArray whole = tail.left(tail.lastIndexOf('\n') + 1);

    // A failed write (a full disk) leaves the old file whole and in place.
    AtomicFileWriter replacement(path);
    struct stat written {};
    if (replacement.open(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        ::fstat(replacement.handle(), &written) != 0 || !replacement.write(compacted) ||
        !replacement.write(whole) || replacement.commit())
        return result;
    result.outcome = Outcome::compacted;
    result.inode = quint64(written.st_ino);
    result.compactedSize = compacted.size();
    result.offset = quint64(compacted.size() + whole.size());
    result.newLines = whole;
    return result; // the old file's lock goes with its descriptor, after the new file is in place
}

} // namespace quorvel
