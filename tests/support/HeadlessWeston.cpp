#include "support/HeadlessWeston.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>

#include <csignal>
#include <thread>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::test {

namespace headless_weston {

using Clock = std::chrono::steady_clock;

// True once `pid` has exited (it is then reaped).
bool hasExited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

} // namespace headless_weston

QString HeadlessWeston::program() {
    return QStandardPaths::findExecutable(QStringLiteral("weston"));
}

HeadlessWeston::HeadlessWeston(const QString& seatModule, std::chrono::milliseconds timeout) {
    const QString weston = program();
    if (weston.isEmpty()) {
        m_failure = QStringLiteral("weston is not installed");
        return;
    }
    if (!QFileInfo::exists(seatModule)) {
        m_failure =
            QStringLiteral("the seat module %1 was not built (it needs libweston's headers)").arg(seatModule);
        return;
    }
    // Wayland wants its runtime folder private to the user.
    m_runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat info {};
    if (m_runtimeDir.isEmpty() || stat(QFile::encodeName(m_runtimeDir).constData(), &info) != 0 ||
        info.st_uid != getuid() || (info.st_mode & 077) != 0) {
        m_failure = QStringLiteral("XDG_RUNTIME_DIR is not a private folder of this user");
        return;
    }
    m_socket = QStringLiteral("quorvel-test-wayland-%1").arg(getpid());
    const QString socketPath = m_runtimeDir + QLatin1Char('/') + m_socket;
    m_logPath = m_runtimeDir + QLatin1Char('/') + m_socket + QStringLiteral(".log");

    QList<QByteArray> arguments{QFile::encodeName(weston),
                                "--backend=headless-backend.so",
                                "--no-config",
                                "--idle-time=0",
                                "--width=1280",
                                "--height=800",
                                "--socket=" + QFile::encodeName(m_socket),
                                "--modules=" + QFile::encodeName(seatModule),
                                "--log=" + QFile::encodeName(m_logPath)};
    QList<char*> argv;
    for (QByteArray& argument : arguments)
        argv.append(argument.data());
    argv.append(nullptr);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // Dies with the test, however the test ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
        // A client of the compositor must not take it for its own display.
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("DISPLAY");
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (m_pid < 0) {
        m_failure = QStringLiteral("weston could not be started");
        return;
    }
    const auto deadline = headless_weston::Clock::now() + timeout;
    while (!QFileInfo::exists(socketPath)) {
        if (headless_weston::hasExited(m_pid)) {
            m_pid = -1;
            m_failure = QStringLiteral("weston ended at start:\n") + logTail();
            return;
        }
        if (headless_weston::Clock::now() > deadline) {
            m_failure = QStringLiteral("weston made no socket in time:\n") + logTail();
            stop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

HeadlessWeston::~HeadlessWeston() {
    stop();
}

void HeadlessWeston::makeDefaultDisplay() const {
    qputenv("WAYLAND_DISPLAY", m_socket.toUtf8());
    // Offscreen when the Wayland platform cannot start, so that the test says so instead of
    // the application aborting.
    qputenv("QT_QPA_PLATFORM", "wayland;offscreen");
}

QString HeadlessWeston::logTail() const {
    QFile log(m_logPath);
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no log)");
    const QByteArray text = log.readAll();
    return QString::fromUtf8(text.right(2000));
}

void HeadlessWeston::stop() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    const auto deadline = headless_weston::Clock::now() + std::chrono::seconds(5);
    while (!headless_weston::hasExited(m_pid)) {
        if (headless_weston::Clock::now() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_pid = -1;
}

} // namespace quorvel::test
