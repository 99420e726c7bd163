#include "support/CapturedDebugLines.h"
#include "support/FakeTerminalView.h"
#include "support/TempHome.h"
#include "support/TestMain.h"

#include "model/TerminalScrollbackOption.h"
#include "system/AgentCommands.h"
#include "system/Preferences.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "terminal/TerminalEmulator.h"
#include "terminal/TerminalEnvironment.h"
#include "terminal/TerminalView.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <csignal>

namespace terminal_manager_test {

using namespace quorvel;
using namespace quorvel::test;

TerminalLaunchSpec resumeSpec(const QString& path, const QString& id, Provider provider = Provider::claude) {
    return {path, TerminalLaunchMode::resume(id), false, provider};
}

// A manager over fake views, with a clock that moves one second per reading.
struct FakeManager {
    QTemporaryDir dir;
    Preferences preferences{dir.filePath(QStringLiteral("prefs.json"))};
    QList<QPointer<FakeTerminalView>> views;
    QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    EmbeddedTerminalManager manager{&preferences, [this] {
                                        auto* view = new FakeTerminalView;
                                        views.append(view);
                                        return view;
                                    }};
    FakeManager() {
        manager.setClock([this] {
            now = now.addSecs(1);
            return now;
        });
    }
    FakeTerminalView* open(const QString& key) {
        return static_cast<FakeTerminalView*>(manager.terminalView(resumeSpec("/p", key), key).view);
    }
};

class TerminalManagerTest : public QObject {
    Q_OBJECT

    // The agent's executable is looked up once per process: a fake one is in place first.
    std::unique_ptr<TempHome> m_home;
    QString m_agent;

private slots:
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("com.tavrik.Quorvel.Terminal.debug=false"));
        m_home = std::make_unique<TempHome>();
        m_agent = m_home->write(".local/bin/claude", "#!/bin/sh\necho \"in:$(basename \"$(pwd)\") args:$*\"\n"
                                                     "if [ \"$2\" = fail ]; then exit 3; fi\nread line\n");
        QFile::setPermissions(m_agent, QFile::permissions(m_agent) | QFileDevice::ExeOwner);
    }

    void launchModeEqualityAndHash() {
        const auto none = TerminalLaunchMode::newSession(std::nullopt, "id");
        const auto empty = TerminalLaunchMode::newSession(QString(), "id");
        QVERIFY(none == TerminalLaunchMode::newSession(std::nullopt, "id"));
        QVERIFY(none != empty);
        QVERIFY(qHash(none) != qHash(empty));
        QVERIFY(TerminalLaunchMode::resume("id") != none);
        QCOMPARE(qHash(TerminalLaunchMode::resume("id")), qHash(TerminalLaunchMode::resume("id")));
        const TerminalLaunchSpec spec{"/p", none, true, Provider::codex};
        TerminalLaunchSpec other = spec;
        QCOMPARE(qHash(spec), qHash(other));
        other.provider = Provider::claude;
        QVERIFY(spec != other);
        QVERIFY(qHash(spec) != qHash(other));
    }

    void commandLine_data() {
        QTest::addColumn<TerminalLaunchSpec>("spec");
        QTest::addColumn<QString>("expected");
        const TerminalLaunchSpec resume{"/home/me/it's here", TerminalLaunchMode::resume("abc"), true,
                                        Provider::claude};
        QTest::newRow("resume, quote in path")
            << resume << "cd '/home/me/it'\\''s here' && " + resumeCommand("abc", true, Provider::claude);
        const TerminalLaunchSpec worktree{"/p", TerminalLaunchMode::newSession(QString("feature x"), "K1"),
                                          false, Provider::claude};
        QTest::newRow("new claude session in a worktree")
            << worktree
            << "cd '/p' && " + newSessionCommand("K1", QString("feature x"), false, Provider::claude);
        const TerminalLaunchSpec codex{"/p", TerminalLaunchMode::newSession(std::nullopt, "K2"), false,
                                       Provider::codex};
        QTest::newRow("new codex session")
            << codex << "cd '/p' && " + newSessionCommand("K2", std::nullopt, false, Provider::codex);
    }

    void commandLine() {
        QFETCH(TerminalLaunchSpec, spec);
        QFETCH(QString, expected);
        QCOMPARE(terminalCommandLine(spec), expected);
    }

    void cachedKeyIsReturnedUnchanged() {
        FakeManager fake;
        const auto first = fake.manager.terminalView(resumeSpec("/project", "s1"), "claude:s1");
        QVERIFY(!first.reused);
        auto* view = static_cast<FakeTerminalView*>(first.view);
        QCOMPARE(view->starts.size(), 1);
        QCOMPARE(view->starts[0].executable, userLoginShell());
        QCOMPARE(view->starts[0].arguments,
                 QStringList({"-l", "-c", terminalCommandLine(resumeSpec("/project", "s1"))}));
        QCOMPARE(view->scrollbackChanges, QList<int>({5000}));

        const auto again =
            fake.manager.terminalView(resumeSpec("/elsewhere", "other", Provider::codex), "claude:s1");
        QVERIFY(again.reused);
        QCOMPARE(again.view, first.view);
        QCOMPARE(view->starts.size(), 1);
        QCOMPARE(fake.views.size(), 1);
    }

    // A changed setting reaches a cached terminal the next time its key is asked for.
    void scrollbackSettingAppliesAtTheNextRequest() {
        FakeManager fake;
        fake.preferences.setValue(kTerminalScrollbackLinesKey, 10000);
        FakeTerminalView* view = fake.open("k");
        QCOMPARE(view->scrollbackChanges, QList<int>({10000}));
        fake.preferences.setValue(kTerminalScrollbackLinesKey, 20000);
        QCOMPARE(view->scrollbackChanges.size(), 1);
        fake.open("k");
        QCOMPARE(view->scrollbackChanges, QList<int>({10000, 20000}));
        QCOMPARE(fake.manager.terminals().value("k")->scrollbackLines, 20000);
        fake.open("k");
        QCOMPARE(view->scrollbackChanges.size(), 2);
        fake.preferences.setValue(kTerminalScrollbackLinesKey, 1234);
        fake.open("k");
        QCOMPARE(view->scrollbackChanges.last(), 5000);
    }

    void evictionPicksOneVictim_data() {
        QTest::addColumn<QList<int>>("ended");   // terminals whose process ended just now
        QTest::addColumn<QList<int>>("touched"); // asked for again, in this order
        QTest::addColumn<QList<int>>("working"); // their agent is working
        QTest::addColumn<int>("victim");
        QTest::newRow("all alive: least recently used") << QList<int>{} << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("ended ones first, oldest of them")
            << QList<int>{5, 3} << QList<int>{} << QList<int>{} << 3;
        QTest::newRow("use refreshes the age") << QList<int>{} << QList<int>{0, 1} << QList<int>{} << 2;
        QTest::newRow("ended but recently used still goes first")
            << QList<int>{6} << QList<int>{6} << QList<int>{} << 6;
        QTest::newRow("working agents are passed over")
            << QList<int>{} << QList<int>{} << QList<int>{0, 1, 3} << 2;
        QTest::newRow("an ended agent goes though its state still says working")
            << QList<int>{4} << QList<int>{} << QList<int>{0, 4} << 4;
    }

    void evictionPicksOneVictim() {
        QFETCH(QList<int>, ended);
        QFETCH(QList<int>, touched);
        QFETCH(QList<int>, working);
        QFETCH(int, victim);
        FakeManager fake;
        fake.manager.setWorkingCheck(
            [&working](const QString& key) { return working.contains(key.mid(1).toInt()); });
        for (int i = 0; i < 8; ++i)
            fake.open(QStringLiteral("k%1").arg(i));
        for (int i : touched)
            fake.open(QStringLiteral("k%1").arg(i));
        // The ninth comes before the exit reports are handled: those terminals are "ended".
        for (int i : ended)
            fake.views[i]->end(0);
        QByteArray printed;
        {
            CapturedDebugLines out;
            fake.open("k8");
            printed = out.take();
        }
        QCOMPARE(fake.manager.terminals().size(), 8);
        const QString victimKey = QStringLiteral("k%1").arg(victim);
        QVERIFY(!fake.manager.terminals().contains(victimKey));
        QVERIFY(fake.manager.terminals().contains("k8"));
        QCOMPARE(fake.views[victim]->terminateCount, 1);
        for (int i = 0; i < 8; ++i) {
            if (i != victim)
                QCOMPARE(fake.views[i]->terminateCount, 0);
        }
        const QByteArray expectedStart = "[Terminal] LRU evicting key=" + victimKey.toUtf8() +
                                         ", alive=" + (ended.contains(victim) ? "false" : "true") +
                                         ", lastAccessed=2026-01-01 00:00:";
        QVERIFY2(printed.startsWith(expectedStart), printed.constData());
        QVERIFY(printed.endsWith(" +0000\n"));
    }

    // After the exit the entry is gone; the ended terminal is what its key gives, showing why,
    // until the key is released: then the next request starts anew from the spec it brings.
    void exitedTerminalIsReplacedOnceReleased() {
        FakeManager fake;
        QWidget host;
        FakeTerminalView* view = fake.open("claude:a");
        view->setParent(&host);
        QByteArray printed;
        {
            CapturedDebugLines out;
            view->end(3);
            QVERIFY(fake.manager.terminals().contains("claude:a")); // removed on the main loop, later
            QTRY_VERIFY(!fake.manager.terminals().contains("claude:a"));
            printed = out.take();
        }
        QCOMPARE(printed, QByteArray("[Terminal] Process terminated for key claude:a with exit code: 3\n"));
        QVERIFY(fake.views[0]); // still shown by its host
        QCOMPARE(view->terminateCount, 0);

        const TerminalLaunchSpec fresh{"/new", TerminalLaunchMode::resume("a"), true, Provider::claude};
        const auto again = fake.manager.terminalView(fresh, "claude:a");
        QVERIFY(again.reused);
        QCOMPARE(again.view, view);
        QCOMPARE(view->starts.size(), 1); // nothing started again
        QCOMPARE(fake.manager.endedTerminal("claude:a"), view);
        QVERIFY(fake.manager.owns(view) && !fake.manager.isCached(view));
        QVERIFY(fake.manager.terminals().isEmpty());

        fake.manager.releaseEndedTerminal("claude:a");
        QVERIFY(!fake.manager.owns(view));
        QVERIFY(fake.views[0]); // its host still shows it until its next update
        const auto next = fake.manager.terminalView(fresh, "claude:a");
        QVERIFY(!next.reused);
        QVERIFY(next.view != view);
        QCOMPARE(static_cast<FakeTerminalView*>(next.view)->starts[0].arguments.last(),
                 terminalCommandLine(fresh));
    }

    void exitWithoutCodeAndAfterTheManagerIsGone() {
        QByteArray printed;
        {
            FakeManager fake;
            FakeTerminalView* view = fake.open("k");
            CapturedDebugLines out;
            view->end(std::nullopt);
            QTRY_VERIFY(fake.manager.terminals().isEmpty());
            printed = out.take();
        }
        QVERIFY(printed.endsWith("with exit code: -1\n"));

        auto* fake = new FakeManager;
        QPointer<FakeTerminalView> view = fake->open("k");
        view->setParent(nullptr);
        view->end(0);
        delete fake; // the queued report finds no manager
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void rekey() {
        FakeManager fake;
        FakeTerminalView* launch = fake.open("LAUNCH");
        FakeTerminalView* other = fake.open("claude:other");
        QByteArray printed;
        {
            CapturedDebugLines out;
            fake.manager.rekeyTerminal("LAUNCH", "LAUNCH");
            fake.manager.rekeyTerminal("missing", "claude:x");
            printed = out.take();
        }
        QVERIFY(printed.isEmpty());
        QCOMPARE(fake.manager.terminals().size(), 2);

        {
            CapturedDebugLines out;
            fake.manager.rekeyTerminal("LAUNCH", "claude:other");
            printed = out.take();
        }
        QCOMPARE(printed, QByteArray("[Terminal] Rekey skipped: target key already exists (claude:other)\n"));
        QCOMPARE(fake.manager.terminals().value("LAUNCH")->terminal.data(), launch);
        QCOMPARE(fake.manager.terminals().value("claude:other")->terminal.data(), other);

        fake.manager.enableGpuRenderer("LAUNCH");
        fake.manager.rekeyTerminal("LAUNCH", "claude:session");
        QVERIFY(!fake.manager.terminals().contains("LAUNCH"));
        const auto entry = fake.manager.terminals().value("claude:session");
        QCOMPARE(entry->terminal.data(), launch);
        QCOMPARE(entry->delegate->key, QStringLiteral("claude:session"));
        QCOMPARE(fake.manager.gpuEnabledKeys(), QSet<QString>({"claude:session"}));
        QCOMPARE(launch->starts.size(), 1);
        QCOMPARE(launch->terminateCount, 0);
        const auto again = fake.manager.terminalView(resumeSpec("/p", "session"), "claude:session");
        QVERIFY(again.reused);
        QCOMPARE(again.view, launch);
    }

    // An exit reported just before a rekey still removes the terminal, under its new key.
    void exitReportRacingARekey() {
        FakeManager fake;
        FakeTerminalView* view = fake.open("LAUNCH");
        QByteArray printed;
        {
            CapturedDebugLines out;
            view->end(0);
            fake.manager.rekeyTerminal("LAUNCH", "claude:s");
            QTRY_VERIFY(fake.manager.terminals().isEmpty());
            printed = out.take();
        }
        QVERIFY(printed.contains("for key claude:s with exit code: 0"));
        QCOMPARE(fake.manager.endedTerminal("claude:s"), view); // kept under its new key
        QVERIFY(!fake.manager.endedTerminal("LAUNCH"));
        fake.manager.releaseEndedTerminal("claude:s");
        QVERIFY(!fake.manager.terminalView(resumeSpec("/p", "s"), "claude:s").reused);
    }

    void gpuRendererIsRetriedUntilItWorks() {
        FakeManager fake;
        FakeTerminalView* view = fake.open("k");
        view->gpuError = QStringLiteral("No OpenGL context is available");
        QByteArray printed;
        {
            CapturedDebugLines out;
            fake.manager.enableGpuRenderer("k");
            printed = out.take();
        }
        QCOMPARE(printed,
                 QByteArray("[Terminal] GPU init failed for key=k: No OpenGL context is available\n"));
        QVERIFY(fake.manager.gpuEnabledKeys().isEmpty());
        // Refused again, for this terminal or another: told once per process.
        FakeTerminalView* other = fake.open("other");
        other->gpuError = view->gpuError;
        {
            CapturedDebugLines out;
            fake.manager.enableGpuRenderer("k");
            fake.manager.enableGpuRenderer("other");
            printed = out.take();
        }
        QVERIFY(printed.isEmpty());
        QCOMPARE(other->gpuAttempts, 1);
        view->gpuError.reset();
        fake.manager.enableGpuRenderer("k");
        QCOMPARE(view->gpuAttempts, 3);
        fake.manager.enableGpuRenderer("k");
        fake.manager.enableGpuRenderer("not cached");
        QCOMPARE(view->gpuAttempts, 3);
        QCOMPARE(fake.manager.gpuEnabledKeys(), QSet<QString>({"k"}));
    }

    // At quit every cached terminal is terminated, before the application finishes.
    void quitTerminatesEveryTerminal() {
        FakeManager fake;
        FakeTerminalView* a = fake.open("a");
        FakeTerminalView* b = fake.open("b");
        QWidget host; // shown terminals stay (ended) in their host
        a->setParent(&host);
        b->setParent(&host);
        fake.manager.enableGpuRenderer("a");
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        QCOMPARE(a->terminateCount, 1);
        QCOMPARE(b->terminateCount, 1);
        QVERIFY(fake.manager.terminals().isEmpty());
        QVERIFY(fake.manager.gpuEnabledKeys().isEmpty());
    }

    // Browsing past working agents never kills one: with nine working the cache holds nine; once
    // some are idle the next creation brings it back to eight, least recently used first.
    void workingAgentsAreNeverEvicted() {
        if (executablePath(Provider::claude) != m_agent)
            QSKIP("another claude executable comes first on this machine");
        const QString project = m_home->filePath("busy");
        QDir().mkpath(project);
        Preferences preferences(m_home->filePath("prefs-busy.json"));
        EmbeddedTerminalManager manager(&preferences);
        QDateTime now = QDateTime::currentDateTimeUtc();
        manager.setClock([&now] { return now = now.addSecs(1); });
        QSet<QString> working;
        manager.setWorkingCheck([&working](const QString& key) { return working.contains(key); });

        QHash<QString, qint64> pids;
        const auto open = [&](const QString& key) {
            auto* view = static_cast<TerminalView*>(
                manager.terminalView(resumeSpec(project, key.section(':', 1)), key).view);
            // The agent has started when it has said where it runs.
            QTRY_VERIFY_WITH_TIMEOUT(view->emulator().screenText(0).startsWith(QLatin1String("in:busy")),
                                     10000);
            pids.insert(key, view->processId());
        };
        const auto alive = [&pids](const QString& key) {
            return ::kill(static_cast<pid_t>(pids.value(key)), 0) == 0;
        };
        const auto busyKey = [](int i) { return QStringLiteral("claude:busy-%1").arg(i); };

        for (int i = 0; i < 9; ++i) {
            working.insert(busyKey(i));
            open(busyKey(i));
        }
        QCOMPARE(manager.terminals().size(), 9);
        QCOMPARE(manager.workingTerminalCount(), 9);
        for (int i = 0; i < 9; ++i)
            QVERIFY2(alive(busyKey(i)), qPrintable(busyKey(i)));

        // Three finish their task; a tenth terminal makes room down to eight, oldest idle first.
        for (int i : {0, 1, 2})
            working.remove(busyKey(i));
        open(QStringLiteral("claude:idle-0"));
        QCOMPARE(manager.terminals().size(), 8);
        QVERIFY(!manager.terminals().contains(busyKey(0)));
        QVERIFY(!manager.terminals().contains(busyKey(1)));
        QVERIFY(manager.terminals().contains(busyKey(2)));
        QTRY_VERIFY_WITH_TIMEOUT(!alive(busyKey(0)) && !alive(busyKey(1)), 8000);
        for (int i = 2; i < 9; ++i)
            QVERIFY2(alive(busyKey(i)), qPrintable(busyKey(i)));
        QCOMPARE(manager.workingTerminalCount(), 6);

        // All idle: the cap of eight holds as before, one out for one in.
        working.clear();
        open(QStringLiteral("claude:idle-1"));
        QCOMPARE(manager.terminals().size(), 8);
        QVERIFY(!manager.terminals().contains(busyKey(2)));
        QTRY_VERIFY_WITH_TIMEOUT(!alive(busyKey(2)), 8000);
        QVERIFY(alive(busyKey(3)));
        QCOMPARE(manager.workingTerminalCount(), 0);
        manager.terminateAllTerminals();
    }

    // The real thing: a login shell changes into a folder with a quote in its name and runs
    // the agent; its exit status comes back; quitting leaves no process behind.
    void realTerminalsEndToEnd() {
        TempHome& home = *m_home;
        if (executablePath(Provider::claude) != m_agent)
            QSKIP("another claude executable comes first on this machine");
        const QString project = home.filePath("it's dir");
        QDir().mkpath(project);

        Preferences preferences(home.filePath("prefs.json"));
        EmbeddedTerminalManager manager(&preferences);
        auto* view =
            static_cast<TerminalView*>(manager.terminalView(resumeSpec(project, "s-1"), "claude:s-1").view);
        QTRY_COMPARE_WITH_TIMEOUT(view->emulator().screenText(0),
                                  QStringLiteral("in:it's dir args:--resume s-1"), 10000);

        auto* failing =
            static_cast<TerminalView*>(manager.terminalView(resumeSpec(project, "fail"), "claude:fail").view);
        QSignalSpy ended(failing, &TerminalEmulatorView::processTerminated);
        QVERIFY(ended.wait(10000));
        QCOMPARE(ended.first().first().value<std::optional<int>>(), std::optional<int>(3));
        QTRY_VERIFY(!manager.terminals().contains("claude:fail"));
        // The ended agent's last screen stays, with one line below it saying so; typed keys and
        // pastes change nothing there.
        const TerminalEmulator& screen = failing->emulator();
        QCOMPARE(screen.screenText(0), QStringLiteral("in:it's dir args:--resume fail"));
        QCOMPARE(screen.screenText(1),
                 QStringLiteral("Agent ended (exit status 3). Choose the session to resume it."));
        QVERIFY(!screen.cursorVisible());
        QVERIFY(failing->hasProcessEnded());
        QTest::keyClicks(failing, QStringLiteral("typed"));
        QTest::keyClick(failing, Qt::Key_Return);
        failing->pasteText(QStringLiteral("pasted"));
        QTest::qWait(200);
        QCOMPARE(screen.screenText(1),
                 QStringLiteral("Agent ended (exit status 3). Choose the session to resume it."));
        QCOMPARE(screen.screenText(2), QString());

        const qint64 pid = view->processId();
        QVERIFY(pid > 0);
        manager.terminateAllTerminals();
        QVERIFY(manager.terminals().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(::kill(static_cast<pid_t>(pid), 0) != 0, 8000);
    }
};

QUORVEL_TEST_MAIN(TerminalManagerTest)

} // namespace terminal_manager_test

#include "test_terminal_manager.moc"
