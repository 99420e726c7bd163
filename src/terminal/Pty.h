#pragma once

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;

namespace quorvel {

// One child process under a pseudo-terminal (forkpty). Output is read on the main thread and
// handed to `onOutput`; input is queued and written without ever blocking. The child's exit is
// seen through a pidfd (a short waitpid poll where the kernel has none), never through a
// SIGCHLD handler, and reported once with `finished` after the last output has been read.
class Pty : public QObject {
    Q_OBJECT
public:
    explicit Pty(QObject* parent = nullptr);
    // Terminates a running child (see terminate()).
    ~Pty() override;

    // Starts `executable` with `arguments` (argv[1]...) and exactly `environment`
    // ("NAME=value" entries) in `workingDirectory` (none: the current one) on a terminal of
    // `columns` x `rows`. False, with errorString(), when no pseudo-terminal or child could be
    // made. An executable the child cannot run ends it with status 127.
    bool start(const QString& executable, const QStringList& arguments, const QStringList& environment,
               const QString& workingDirectory, int columns, int rows);

    bool isRunning() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    QString errorString() const { return m_error; }

    void write(const char* data, qsizetype length);
    void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
    // Tells the terminal (and so, by SIGWINCH, the foreground job) its new size.
    void resize(int columns, int rows);

    // Hangs up: SIGHUP and SIGTERM to the child's process group (and the terminal's foreground
    // job), closes the terminal, and leaves SIGKILL after a grace period and the reaping to
    // ChildReaper. No `finished` follows.
    void terminate();

    // Receives every chunk of output, in order.
    std::function<void(const char* data, qsizetype length)> onOutput;

signals:
    // The child has ended: its exit status, or 128 + the signal that ended it.
    void finished(std::optional<int> exitCode);

private:
    void readOutput();
    void flushInput();
    void checkExit();
    void closeMaster();

    int m_master = -1;
    pid_t m_pid = 0;
    int m_pidfd = -1;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QSocketNotifier* m_exitNotifier = nullptr;
    QTimer* m_exitPoll = nullptr;
    QByteArray m_pendingInput;
    QString m_error;
    QSize m_size;
};

} // namespace quorvel
