#include "app/SingleInstance.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace single_instance_test {

using namespace quorvel;

std::optional<uid_t> nobody() {
    if (::geteuid() != 0)
        return std::nullopt;
    const passwd* entry = ::getpwnam("nobody");
    return entry ? std::optional<uid_t>(entry->pw_uid) : std::nullopt;
}

// Holds "<server name>.lock" the way a running instance does, until the end of the scope.
class InstanceLock {
public:
    explicit InstanceLock(const QString& serverName)
        : m_fd(::open(QFile::encodeName(serverName + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                      0600)) {
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~InstanceLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    bool isHeld() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
};

// Listens at `name` in a running instance's place.
bool listenInPlace(QLocalServer& server, const QString& name) {
    server.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(name);
    return server.listen(name);
}

// Reads the argument list a launch sent on `connection` and answers that it was taken.
QStringList takeArguments(QLocalSocket* connection) {
    QByteArray received = connection->readAll(); // what arrived before the caller looked
    while (!received.contains('\n') && connection->waitForReadyRead(5000))
        received += connection->readAll();
    connection->write("ok\n");
    connection->waitForBytesWritten(5000);
    QStringList arguments;
    for (const QJsonValue& value : QJsonDocument::fromJson(received).array())
        arguments.append(value.toString());
    return arguments;
}

// Sets an environment variable (or removes it, for a null value) until the end of the scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// Runs `child` in a forked process as user `uid` and returns its pid; it gets a pipe end to say
// it is ready (one byte). Only system calls in the child: the parent has threads.
pid_t forkAs(uid_t uid, int* readyFd, const std::function<void(int)>& child) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::alarm(20);
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) {
            (void)::write(pipeFds[1], "u", 1);
            ::_exit(2);
        }
        child(pipeFds[1]);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    *readyFd = pipeFds[0];
    return pid;
}

// One Quorvel per user: later launches hand their arguments to the running one.
class SingleInstanceTest : public QObject {
    Q_OBJECT

    static QString quorvel() { return qEnvironmentVariable("QUORVEL_BIN_DIR") + QStringLiteral("/quorvel"); }

private slots:
    void serverNameIsPerUserAndPrivate() {
        const QString name = SingleInstance::defaultServerName();
        QVERIFY(name.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
        QVERIFY(name.endsWith(QStringLiteral("com.tavrik.Quorvel-%1").arg(::getuid())));
        SingleInstance primary;
        QVERIFY(primary.listen());
        const QFileInfo socket(name);
        QVERIFY(socket.exists());
        QCOMPARE(socket.permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        SingleInstance other;
        QVERIFY(!other.listen()); // taken while the first one answers
    }

    // A second `quorvel` started with the sign-in callback hands it over and exits.
    void laterLaunchHandsOverItsUrl() {
        SingleInstance primary;
        QVERIFY(primary.listen());
        QSignalSpy urls(&primary, &SingleInstance::urlReceived);
        QSignalSpy activated(&primary, &SingleInstance::activated);
        const QString callback = QStringLiteral("quorvel://oauth-callback?code=abc&state=XYZ");
        QProcess second;
        second.start(quorvel(), {callback, QStringLiteral("https://example.invalid/not-ours")});
        QVERIFY(second.waitForStarted());
        QVERIFY(urls.wait(10000));
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(urls.count(), 1);
        QCOMPARE(urls.first().first().toUrl(), QUrl(callback));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.first().first().toStringList(),
                 (QStringList{callback, QStringLiteral("https://example.invalid/not-ours")}));
    }

    // Launches at the same instant: one stays and listens, every other hands over and exits.
    void simultaneousLaunchesLeaveOne() {
        for (int round = 0; round < 3; ++round) {
            std::vector<std::unique_ptr<QProcess>> launches;
            for (int i = 0; i < 4; ++i) {
                launches.push_back(std::make_unique<QProcess>());
                launches.back()->start(quorvel(), {});
            }
            const auto running = [&launches] {
                return std::count_if(launches.begin(), launches.end(), [](const auto& launch) {
                    return launch->state() != QProcess::NotRunning;
                });
            };
            QTRY_COMPARE_WITH_TIMEOUT(running(), 1L, 20000);
            QTest::qWait(1000); // a second instance would be listening by now
            QCOMPARE(running(), 1L);
            for (const auto& launch : launches) {
                if (launch->state() != QProcess::NotRunning) {
                    launch->terminate();
                    QVERIFY(launch->waitForFinished(10000));
                    continue;
                }
                QCOMPARE(launch->exitStatus(), QProcess::NormalExit);
                QCOMPARE(launch->exitCode(), 0);
            }
        }
    }

    // A launch that finds another between taking the lock and listening neither listens nor runs
    // on: it waits for the other and hands over. (Before the lock, both kept running.)
    void aLaunchWaitsForTheOneHoldingTheLock() {
        const QString name = SingleInstance::defaultServerName();
        const InstanceLock lock(name);
        QVERIFY(lock.isHeld());
        const QString callback = QStringLiteral("quorvel://oauth-callback?code=7&state=8");
        QProcess launch;
        launch.start(quorvel(), {callback});
        QVERIFY(launch.waitForStarted());
        QTest::qWait(3000);
        QCOMPARE(launch.state(), QProcess::Running);
        QLocalSocket probe;
        probe.connectToServer(name);
        QVERIFY(!probe.waitForConnected(500)); // nobody listens in the lock holder's place

        QLocalServer holder;
        QVERIFY(listenInPlace(holder, name));
        QVERIFY(holder.waitForNewConnection(10000));
        QCOMPARE(takeArguments(holder.nextPendingConnection()), QStringList{callback});
        QVERIFY(launch.waitForFinished(10000));
        QCOMPARE(launch.exitCode(), 0);
    }

    // A socket left behind by an instance that died is taken over.
    void staleSocketIsReplaced() {
        QProcess crashed;
        crashed.start(quorvel(), {});
        QVERIFY(crashed.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(SingleInstance::defaultServerName()), 10000);
        ::kill(pid_t(crashed.processId()), SIGKILL);
        QVERIFY(crashed.waitForFinished(10000));
        QVERIFY(QFileInfo::exists(SingleInstance::defaultServerName()));
        SingleInstance primary;
        QVERIFY(primary.listen());
    }

    // The socket's folder: the runtime folder when private, else a private one under the
    // temporary folder; never a folder another user could enter or own.
    void privateDirectory_data() {
        QTest::addColumn<QString>("runtime");  // "", "good", "open", "link", "foreign", "relative"
        QTest::addColumn<QString>("fallback"); // "", "open", "link", "file", "foreign"
        QTest::addColumn<QString>("chosen");   // "runtime", "fallback" or "" for refused
        const auto row = [](const char* name, const char* runtime, const char* fallback, const char* chosen) {
            QTest::newRow(name) << QString::fromLatin1(runtime) << QString::fromLatin1(fallback)
                                << QString::fromLatin1(chosen);
        };
        row("runtime folder", "good", "", "runtime");
        row("no runtime folder", "", "", "fallback");
        row("runtime folder open to others", "open", "", "fallback");
        row("runtime folder is a link", "link", "", "fallback");
        row("runtime folder of another user", "foreign", "", "fallback");
        row("runtime folder given relative", "relative", "", "fallback");
        row("fallback open to others", "", "open", "");
        row("fallback is a link", "open", "link", "");
        row("fallback is a file", "", "file", "");
        row("fallback of another user", "", "foreign", "");
    }
    void privateDirectory() {
        QFETCH(QString, runtime);
        QFETCH(QString, fallback);
        QFETCH(QString, chosen);
        const auto other = nobody();
        if ((runtime == QLatin1String("foreign") || fallback == QLatin1String("foreign")) && !other)
            QSKIP("needs root and a \"nobody\" user to make a folder of another user's");
        const auto restoreFolder =
            qScopeGuard([startedIn = QDir::currentPath()] { QDir::setCurrent(startedIn); });
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString tmp = root.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(tmp));
        const QString target = root.filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(target));
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0700) == 0);
        auto makeFolder = [&](const QString& path, const QString& kind) {
            if (kind == QLatin1String("link"))
                return QFile::link(target, path);
            if (kind == QLatin1String("file")) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly);
            }
            if (!QDir().mkpath(path))
                return false;
            const QByteArray name = QFile::encodeName(path);
            if (::chmod(name.constData(), kind == QLatin1String("open") ? 0755 : 0700) != 0)
                return false;
            return kind != QLatin1String("foreign") || ::chown(name.constData(), *other, *other) == 0;
        };
        QString runtimePath;
        if (runtime == QLatin1String("relative")) {
            // A private folder, but named relative to wherever the app was started.
            QVERIFY(makeFolder(root.filePath(QStringLiteral("runtime")), QStringLiteral("good")));
            QVERIFY(QDir::setCurrent(root.path()));
            runtimePath = QStringLiteral("runtime");
        } else if (!runtime.isEmpty()) {
            runtimePath = root.filePath(QStringLiteral("runtime"));
            QVERIFY(makeFolder(runtimePath, runtime));
        }
        const QString fallbackPath = QDir(tmp).filePath(QStringLiteral("quorvel-%1").arg(::geteuid()));
        if (!fallback.isEmpty())
            QVERIFY(makeFolder(fallbackPath, fallback));

        QString problem;
        const QString folder = SingleInstance::privateDirectory(runtimePath, tmp, &problem);
        if (chosen == QLatin1String("runtime")) {
            QCOMPARE(folder, runtimePath);
        } else if (chosen == QLatin1String("fallback")) {
            QCOMPARE(folder, fallbackPath);
            struct stat info {};
            QVERIFY(::lstat(QFile::encodeName(folder).constData(), &info) == 0);
            QVERIFY(S_ISDIR(info.st_mode));
            QCOMPARE(info.st_mode & 07777, mode_t(0700));
            QCOMPARE(info.st_uid, ::geteuid());
        } else {
            QCOMPARE(folder, QString());
            QVERIFY2(problem.contains(fallbackPath), qPrintable(problem));
            // Refused, not repaired: the folder is left as it was.
            if (fallback == QLatin1String("open"))
                QCOMPARE(QFileInfo(fallbackPath).permissions() & QFile::ExeOther, QFile::ExeOther);
        }
    }

    // Without a runtime folder, two launches still meet in the private fallback folder.
    void instancesMeetInTheFallbackFolder() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", QByteArray());
        const ScopedEnvironment tmpDir("TMPDIR", QFile::encodeName(tmp.path()));
        const QString name = SingleInstance::defaultServerName();
        QCOMPARE(QFileInfo(name).path(), tmp.filePath(QStringLiteral("quorvel-%1").arg(::geteuid())));
        SingleInstance primary;
        QVERIFY(primary.listen());
        QSignalSpy urls(&primary, &SingleInstance::urlReceived);
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("TMPDIR"), tmp.path());
        second.setProcessEnvironment(environment);
        second.start(quorvel(), {QStringLiteral("quorvel://oauth-callback?code=1&state=2")});
        QVERIFY(urls.wait(10000));
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitCode(), 0);
    }

    // With no safe folder the guard is off: nothing listens and nothing is sent anywhere.
    void unsafeFolderTurnsTheGuardOff() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString fallback = tmp.filePath(QStringLiteral("quorvel-%1").arg(::geteuid()));
        QVERIFY(QDir().mkpath(fallback));
        QVERIFY(::chmod(QFile::encodeName(fallback).constData(), 0755) == 0);
        const ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", QByteArray());
        const ScopedEnvironment tmpDir("TMPDIR", QFile::encodeName(tmp.path()));
        QCOMPARE(SingleInstance::defaultServerName(), QString());
        SingleInstance guard;
        QVERIFY(!guard.isEnabled());
        QVERIFY(!guard.listen());
        QVERIFY(!guard.sendToRunningInstance({QStringLiteral("quorvel://oauth-callback?code=1")}, 500));
        QCOMPARE(QDir(fallback).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList());
    }

    // Should a socket be reachable by others after all, the instance takes nothing from them,
    // and a launch hands nothing to a server another user runs.
    void otherUsersAreRefused() {
        const auto other = nobody();
        if (!other)
            QSKIP("needs root and a \"nobody\" user to act as another user");
        // Under /tmp itself: the other user must be able to reach it.
        QTemporaryDir shared(QStringLiteral("/tmp/quorvel-peer-XXXXXX"));
        QVERIFY(shared.isValid());
        QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 0777) == 0);

        // Another user connects to our instance and sends a sign-in callback.
        const QString ours = shared.filePath(QStringLiteral("ours"));
        SingleInstance primary(ours);
        QVERIFY(primary.listen());
        QVERIFY(::chmod(QFile::encodeName(ours).constData(), 0777) == 0);
        QSignalSpy activated(&primary, &SingleInstance::activated);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray oursPath = QFile::encodeName(ours);
        std::memcpy(address.sun_path, oursPath.constData(), size_t(oursPath.size()));
        int ready = -1;
        const pid_t sender = forkAs(*other, &ready, [&address](int readyFd) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                (void)::write(readyFd, "c", 1);
                ::_exit(3);
            }
            static const char message[] = "[\"quorvel://oauth-callback?code=evil&state=x\"]\n";
            if (::write(fd, message, sizeof message - 1) < 0)
                ::_exit(4);
            char answer[8];
            const ssize_t got = ::read(fd, answer, sizeof answer); // 0 once refused
            (void)::write(readyFd, got > 0 ? "a" : "r", 1);
            ::_exit(0);
        });
        QVERIFY(sender > 0);
        QVERIFY(::fcntl(ready, F_SETFL, O_NONBLOCK) == 0);
        char verdict = 0;
        // The instance's event loop runs meanwhile, so it can answer (or refuse).
        const auto readVerdict = [&] { return verdict != 0 || ::read(ready, &verdict, 1) == 1; };
        QTRY_VERIFY_WITH_TIMEOUT(readVerdict(), 10000);
        ::close(ready);
        ::waitpid(sender, nullptr, 0);
        QCOMPARE(verdict, 'r'); // not 'a' (answered), 'c' (could not connect) nor 'u' (no user)
        QCOMPARE(activated.count(), 0);

        // Another user's server answers "ok" at the name a launch would use.
        const QString theirs = shared.filePath(QStringLiteral("theirs"));
        const QByteArray theirsPath = QFile::encodeName(theirs);
        std::memcpy(address.sun_path, theirsPath.constData(), size_t(theirsPath.size()));
        const pid_t server = forkAs(*other, &ready, [&address](int readyFd) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                ::listen(fd, 1) != 0)
                ::_exit(3);
            (void)::write(readyFd, "s", 1);
            const int client = ::accept(fd, nullptr, nullptr);
            if (client >= 0)
                (void)::write(client, "ok\n", 3);
            char buffer[256];
            while (client >= 0 && ::read(client, buffer, sizeof buffer) > 0) {
            }
            ::_exit(0);
        });
        QVERIFY(server > 0);
        char started = 0;
        QCOMPARE(::read(ready, &started, 1), ssize_t(1));
        ::close(ready);
        SingleInstance launch(theirs);
        QVERIFY(
            !launch.sendToRunningInstance({QStringLiteral("quorvel://oauth-callback?code=1&state=2")}, 2000));
        ::kill(server, SIGKILL);
        ::waitpid(server, nullptr, 0);
    }

    // A running instance that is still starting up (listening, its event loop not yet running)
    // answers late: the launch waits on its one connection and hands its arguments over once.
    void aSlowInstanceGetsTheArgumentsOnce() {
        const QString name = SingleInstance::defaultServerName();
        const InstanceLock lock(name);
        QVERIFY(lock.isHeld());
        QLocalServer holder;
        QVERIFY(listenInPlace(holder, name));

        const QString callback = QStringLiteral("quorvel://oauth-callback?code=5&state=6");
        QProcess launch;
        launch.start(quorvel(), {callback});
        QVERIFY(launch.waitForStarted());
        QTest::qWait(3000); // longer than one connection attempt used to wait
        QList<QLocalSocket*> connections;
        while (QLocalSocket* connection = holder.nextPendingConnection())
            connections.append(connection);
        QCOMPARE(connections.size(), 1);
        QCOMPARE(takeArguments(connections.first()), QStringList{callback});
        QVERIFY(launch.waitForFinished(10000));
        QCOMPARE(launch.exitCode(), 0);
        QVERIFY(!holder.hasPendingConnections());
    }

    // A message that is not an argument list is dropped without a signal.
    void malformedMessageIsIgnored() {
        SingleInstance primary;
        QVERIFY(primary.listen());
        QSignalSpy activated(&primary, &SingleInstance::activated);
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::defaultServerName());
        QVERIFY(socket.waitForConnected(2000));
        socket.write("{\"not\":\"a list\"}\n");
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(activated.count(), 0);
    }
};

QUORVEL_TEST_GUILESS_MAIN(SingleInstanceTest)

} // namespace single_instance_test

#include "test_single_instance.moc"
