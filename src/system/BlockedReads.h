#pragma once

#include <QByteArray>
#include <QList>

#include <chrono>
#include <functional>

namespace quorvel {

// Calls on files other programs write (open, stat, read) that may not return: a hung network
// mount, a stalled FUSE file. Every such call is registered while it runs; a watchdog (the
// session monitor's) abandons those that have run too long, and their files are then passed
// over: at once while the stuck call has not returned, and after it returned, until the file
// changes. At quit every new call is refused, so work still reading ends at once and nobody
// waits on a read that may never end. Thread-safe; the registry lives for the whole process.
namespace BlockedReads {

// One call on `path`, registered from construction to destruction.
class Call {
public:
    explicit Call(const QByteArray& path);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // True when the call must not be made: reads are stopped, or the file is passed over.
    bool refused() const { return m_refused; }
    // After the file was opened and its status read: false when it is passed over until it
    // changes and this is still the status it had then.
    bool admit(quint64 device, quint64 inode, qint64 size, qint64 modifiedNs);

private:
    QByteArray m_path;
    quint64 m_id = 0;
    bool m_refused = false;
};

// Marks every call that has run longer than `age` as abandoned and returns the files they are on.
QList<QByteArray> abandonCallsOlderThan(std::chrono::milliseconds age);
// Whether `path` is passed over right now (a stuck call on it has not returned).
bool isPassedOver(const QByteArray& path);

// Refuses every call from now on (quit), or again accepts them (tests).
void stopAll();
void resumeAll();
bool stopped();

// Tests only: called inside every registered call, after registration, with the file's path;
// stands in for a file system that does not answer. Cleared with an empty function.
void setCallHookForTesting(std::function<void(const QByteArray&)> hook);
// Tests only: forgets every file passed over.
void resetForTesting();

} // namespace BlockedReads

} // namespace quorvel
