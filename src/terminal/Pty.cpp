#include "terminal/Pty.h"

#include "terminal/ChildReaper.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace quorvel {

namespace {

// Output read in one go before the event loop gets its turn again.
constexpr qsizetype kReadBudget = 1 << 20;
// Output still read after the child has ended (a grandchild may keep writing).
constexpr qsizetype kDrainBudget = 4 << 20;

int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#else
    Q_UNUSED(pid);
#endif
    return -1;
}

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void execChild(const char* path, char* const argv[], char* const envp[], const char* directory,
                            const char* failure, size_t failureLength) {
    struct sigaction defaultAction;
    std::memset(&defaultAction, 0, sizeof defaultAction);
    defaultAction.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &defaultAction, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    struct termios modes;
    if (::tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_iflag |= IUTF8;
        modes.c_cc[VERASE] = 0x7f;
        ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
    }
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) != 0)
#endif
    {
        const long limit = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
        for (long fd = 3; fd < limit; ++fd)
            ::close(static_cast<int>(fd));
    }
    if (directory && ::chdir(directory) != 0) {
        // Start anyway, in the inherited folder, as a terminal does.
    }
    ::execve(path, argv, envp);
    ssize_t ignored = ::write(STDERR_FILENO, failure, failureLength);
    (void)ignored;
    ::_exit(127);
}

} // namespace

Pty::Pty(QObject* parent)
    : QObject(parent) {}

Pty::~Pty() {
    terminate();
}

bool Pty::start(const QString& executable, const QStringList& arguments, const QStringList& environment,
                const QString& workingDirectory, int columns, int rows) {
    if (isRunning()) {
        m_error = QStringLiteral("A process is already running");
        return false;
    }
    m_error.clear();

    // Everything the child needs is built before the fork.
    const QByteArray path = QFile::encodeName(executable);
    std::vector<QByteArray> argumentBytes{path};
    for (const QString& argument : arguments)
        argumentBytes.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environmentBytes;
    for (const QString& entry : environment)
        environmentBytes.push_back(entry.toUtf8());
    std::vector<char*> envp;
    for (QByteArray& entry : environmentBytes)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const QByteArray directory = QFile::encodeName(workingDirectory);
    const QByteArray failure = "Cannot run " + path + "\r\n";

    struct winsize size;
    std::memset(&size, 0, sizeof size);
    size.ws_col = static_cast<unsigned short>(std::max(columns, 1));
    size.ws_row = static_cast<unsigned short>(std::max(rows, 1));
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        m_error = QStringLiteral("Cannot create a pseudo-terminal: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (pid == 0)
        execChild(path.constData(), argv.data(), envp.data(),
                  directory.isEmpty() ? nullptr : directory.constData(), failure.constData(),
                  static_cast<size_t>(failure.size()));

    m_pid = pid;
    m_master = master;
    m_size = QSize(size.ws_col, size.ws_row);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &Pty::readOutput);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &Pty::flushInput);

    m_pidfd = openPidfd(pid);
    if (m_pidfd >= 0) {
        m_exitNotifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
        connect(m_exitNotifier, &QSocketNotifier::activated, this, &Pty::checkExit);
    } else {
        m_exitPoll = new QTimer(this);
        m_exitPoll->setInterval(100);
        connect(m_exitPoll, &QTimer::timeout, this, &Pty::checkExit);
        m_exitPoll->start();
    }
    return true;
}

void Pty::readOutput() {
    if (m_master < 0)
        return;
    char buffer[65536];
    qsizetype total = 0;
    while (total < kReadBudget) {
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        if (count > 0) {
            total += count;
            if (onOutput)
                onOutput(buffer, count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0 || (count < 0 && errno != EAGAIN)) {
            // Every slave side is closed (EIO): nothing more to read until the exit is seen.
            if (m_readNotifier)
                m_readNotifier->setEnabled(false);
        }
        break;
    }
}

void Pty::write(const char* data, qsizetype length) {
    if (m_master < 0 || length <= 0)
        return;
    m_pendingInput.append(data, length);
    flushInput();
}

void Pty::flushInput() {
    while (m_master >= 0 && !m_pendingInput.isEmpty()) {
        const ssize_t count =
            ::write(m_master, m_pendingInput.constData(), static_cast<size_t>(m_pendingInput.size()));
        if (count > 0) {
            m_pendingInput.remove(0, count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN)
            m_pendingInput.clear();
        break;
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(m_master >= 0 && !m_pendingInput.isEmpty());
}

void Pty::resize(int columns, int rows) {
    const QSize size(std::max(columns, 1), std::max(rows, 1));
    if (m_master < 0 || size == m_size)
        return;
    m_size = size;
    struct winsize windowSize;
    std::memset(&windowSize, 0, sizeof windowSize);
    windowSize.ws_col = static_cast<unsigned short>(size.width());
    windowSize.ws_row = static_cast<unsigned short>(size.height());
    ::ioctl(m_master, TIOCSWINSZ, &windowSize);
}

void Pty::checkExit() {
    if (m_pid <= 0)
        return;
    int status = 0;
    const pid_t result = ::waitpid(m_pid, &status, WNOHANG);
    if (result == 0)
        return;
    std::optional<int> code;
    if (result == m_pid) {
        if (WIFEXITED(status))
            code = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            code = 128 + WTERMSIG(status);
    }
    // Whatever the child wrote last is shown before its exit is reported.
    if (m_master >= 0) {
        char buffer[65536];
        qsizetype total = 0;
        while (total < kDrainBudget) {
            const ssize_t count = ::read(m_master, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            total += count;
            if (onOutput)
                onOutput(buffer, count);
        }
    }
    m_pid = 0;
    closeMaster();
    emit finished(code);
}

void Pty::terminate() {
    if (m_pid <= 0) {
        closeMaster();
        return;
    }
    const pid_t pid = m_pid;
    pid_t foreground = m_master >= 0 ? ::tcgetpgrp(m_master) : -1;
    if (foreground == pid)
        foreground = 0;
    for (int signal : {SIGHUP, SIGTERM, SIGCONT}) {
        ::kill(-pid, signal);
        if (foreground > 0)
            ::kill(-foreground, signal);
    }
    m_pid = 0;
    closeMaster();
    ChildReaper::adopt(pid, std::max<pid_t>(foreground, 0));
}

void Pty::closeMaster() {
    // This may run inside one of these notifiers' own signals: retire them, delete later.
    for (QSocketNotifier** notifier : {&m_readNotifier, &m_writeNotifier, &m_exitNotifier}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    }
    if (m_exitPoll) {
        m_exitPoll->stop();
        m_exitPoll->deleteLater();
        m_exitPoll = nullptr;
    }
    if (m_pidfd >= 0) {
        ::close(m_pidfd);
        m_pidfd = -1;
    }
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
    m_pendingInput.clear();
}

} // namespace quorvel
