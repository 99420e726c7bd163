#include "app/SingleInstance.h"
#include "support/TempGitRepo.h"

#include <QFileInfo>

#include <QProcessEnvironment>
#include <QtTest>

using namespace quorvel::test;

// The executable itself, started as a user would start it.
class StartupTest : public QObject {
    Q_OBJECT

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
};

QTEST_GUILESS_MAIN(StartupTest)
#include "test_startup.moc"
