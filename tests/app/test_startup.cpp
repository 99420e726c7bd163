#include "app/SingleInstance.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace startup_test {

using namespace quorvel::test;

// The executable itself, started as a user would start it.
class StartupTest : public QObject {
    Q_OBJECT

    // How many connections the process `pid` holds on the bus `connection` is on.
    static int connectionsOf(const QDBusConnection& connection, qint64 pid) {
        int count = 0;
        const QStringList names = connection.interface()->registeredServiceNames().value();
        for (const QString& name : names)
            if (name.startsWith(QLatin1Char(':')) && connection.interface()->servicePid(name).value() == pid)
                ++count;
        return count;
    }

private slots:
    void refusesToStartWithoutADisplay() {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(env);
        process.start(qEnvironmentVariable("QUORVEL_BIN_DIR") + "/quorvel", {});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY(process.exitCode() != 0);
        QVERIFY(process.readAllStandardError().contains("no display"));
    }

    void startsAndQuitsCleanlyOnSigterm() {
        QProcess process;
        process.start(qEnvironmentVariable("QUORVEL_BIN_DIR") + "/quorvel", {});
        QVERIFY(process.waitForStarted());
        // The app listens for later launches once it can also quit on a signal.
        const QString socket = quorvel::SingleInstance::defaultServerName();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 30000);
        QCOMPARE(process.state(), QProcess::Running);
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }

    // The ways a desktop session ends an app it started: a signal to the app's whole process
    // group (the terminal it was started from closing, a session manager), or the session bus
    // going away at logout, after which GLib's connections (the calendar's, dconf's) raise SIGTERM
    // from threads of their own. Each ends the app through its normal quit.
    void quitsCleanlyWhenItsSessionEnds_data() {
        QTest::addColumn<int>("groupSignal"); // 0: the bus goes away instead
        QTest::newRow("SIGTERM to its process group") << int(SIGTERM);
        QTest::newRow("SIGHUP to its process group") << int(SIGHUP);
        QTest::newRow("its session bus goes away") << 0;
    }

    void quitsCleanlyWhenItsSessionEnds() {
        QFETCH(int, groupSignal);
        QProcess bus;
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + qEnvironmentVariable("QUORVEL_SOURCE_DIR") +
                       QStringLiteral("/tests/support/session-bus-without-services.conf"),
                   QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(bus.canReadLine(), 10000);
        const QByteArray address = bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());

        const QString socket = quorvel::SingleInstance::defaultServerName();
        QFile::remove(socket);
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));
        app.setProcessEnvironment(environment);
        // A group of its own, as a shell with job control gives it, so the test is not in it.
        app.setChildProcessModifier([] { ::setpgid(0, 0); });
        app.start(qEnvironmentVariable("QUORVEL_BIN_DIR") + "/quorvel", {});
        QVERIFY(app.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 30000);
        QCOMPARE(app.state(), QProcess::Running);
        {
            // Up: on the bus with both its Qt and its GLib connection.
            const QString name = QStringLiteral("startup-test-bus");
            QDBusConnection watcher = QDBusConnection::connectToBus(QString::fromLatin1(address), name);
            QVERIFY(watcher.isConnected());
            QTRY_VERIFY_WITH_TIMEOUT(connectionsOf(watcher, app.processId()) >= 2, 30000);
            watcher = QDBusConnection(QString());
            QDBusConnection::disconnectFromBus(name);
        }

        if (groupSignal != 0) {
            QCOMPARE(::kill(-pid_t(app.processId()), groupSignal), 0);
        } else {
            bus.terminate();
            QVERIFY(bus.waitForFinished(10000));
        }
        QVERIFY(app.waitForFinished(20000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(socket)); // shut down in order: its socket is gone
    }
};

QUORVEL_TEST_GUILESS_MAIN(StartupTest)

} // namespace startup_test

#include "test_startup.moc"
