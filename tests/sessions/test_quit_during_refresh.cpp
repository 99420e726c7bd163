// Quitting while a refresh reads a large store, again and again: the process always ends, and
// soon, also when a read under way never returns.
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/HeavyStore.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/BlockedReads.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <thread>

namespace quit_during_refresh_test {

using namespace quorvel;
using quorvel::test::TempHome;
namespace heavystore = quorvel::test::heavystore;

constexpr auto kQuitAfterVariable = "QUORVEL_QUIT_AFTER_MS";
constexpr auto kHangOnVariable = "QUORVEL_QUIT_HANG_ON";

// The child: starts monitoring HOME, quits through the event loop after the given time, and
// returns from main as the app does. With a path to hang on, every call on that file blocks for
// good, as on a mount that stopped answering.
int quitChildMain(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray hangOn = qgetenv(kHangOnVariable);
    if (!hangOn.isEmpty()) {
        BlockedReads::setCallHookForTesting([hangOn](const QByteArray& path) {
            if (path != hangOn)
                return;
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        });
    }
    SessionMonitor monitor;
    monitor.startMonitoring();
    QTimer::singleShot(qEnvironmentVariableIntValue(kQuitAfterVariable), &app, &QCoreApplication::quit);
    return app.exec();
}

struct ChildEnd {
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
};

ChildEnd runChild(int quitAfterMs, const QByteArray& hangOn, int limitMs) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kQuitAfterVariable), QString::number(quitAfterMs));
    if (!hangOn.isEmpty())
        environment.insert(QString::fromLatin1(kHangOnVariable), QString::fromLocal8Bit(hangOn));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const quorvel::test::TestCommand command = quorvel::test::thisTest();
    child.start(command.program, command.arguments);
    ChildEnd end;
    end.finished = child.waitForFinished(limitMs);
    if (!end.finished) {
        child.kill();
        child.waitForFinished();
        return end;
    }
    end.exitCode = child.exitCode();
    end.status = child.exitStatus();
    return end;
}

class QuitDuringRefreshTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        heavystore::Options options;
        options.projects = 60;
        options.claudeSessions = 1500;
        options.prompts = 30000;
        options.rollouts = 400;
        options.rolloutBytes = 64 * 1024;
        options.worktreeProjects = 4;
        options.events = 20000;
        options.transcriptMinKilobytes = 4;
        options.transcriptMaxKilobytes = 16;
        heavystore::generate(m_home.path(), options);
    }

    void quittingDuringARefreshAlwaysEnds() {
        // Quit at moments spread over the first refresh (the store takes a while to read).
        for (int round = 0; round < 12; ++round) {
            const int quitAfter = (round * 37) % 400;
            const ChildEnd end = runChild(quitAfter, {}, 30000);
            QVERIFY2(end.finished,
                     qPrintable(QString("round %1 (quit after %2 ms) hung").arg(round).arg(quitAfter)));
            QCOMPARE(end.status, QProcess::NormalExit);
            QCOMPARE(end.exitCode, 0);
        }
    }

    void aReadThatNeverReturnsDoesNotHoldTheQuit() {
        const QByteArray history = QFile::encodeName(m_home.filePath(".claude/history.jsonl"));
        for (int round = 0; round < 3; ++round) {
            const ChildEnd end = runChild(300, history, 30000);
            QVERIFY2(end.finished, "the quit waited on the hung read");
            QCOMPARE(end.status, QProcess::NormalExit);
            QCOMPARE(end.exitCode, 0);
        }
    }

private:
    TempHome m_home;
};

int quitDuringRefreshMain(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(kQuitAfterVariable))
        return quitChildMain(argc, argv);
    QCoreApplication app(argc, argv);
    QuitDuringRefreshTest test;
    return QTest::qExec(&test, argc, argv);
}

QUORVEL_TEST_ENTRY(quitDuringRefreshMain)

} // namespace quit_during_refresh_test

#include "test_quit_during_refresh.moc"
