// The coordinator's session lists and lookups over sessions the monitor found in real-shaped
// Claude and Codex files.
#include "app/AppDelegate.h"
#include "app/MenuBarViewModel.h"
#include "model/SessionKey.h"
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "terminal/TerminalLaunchSpec.h"

#include <QTemporaryDir>

#include <QSignalSpy>
#include <QtTest>

namespace session_lists_test {

using namespace quorvel;
using namespace quorvel::test;

QStringList ids(const QList<AgentSession>& sessions) {
    QStringList list;
    for (const AgentSession& s : sessions)
        list << s.id;
    return list;
}

class SessionListsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_bin;
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<MenuBarViewModel> m_model;

private slots:
    void initTestCase() {
        // An agent that keeps running, found on the PATH before anything looks for one.
        QFile agent(m_bin.filePath(QStringLiteral("claude")));
        QVERIFY(agent.open(QIODevice::WriteOnly));
        agent.write("#!/bin/bash\nexec sleep 30\n");
        agent.close();
        agent.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", m_bin.path().toUtf8() + ':' + qgetenv("PATH"));
    }

    void init() {
        m_home = std::make_unique<TempHome>();
        AgentHomeBuilder agent(m_home->path());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        agent.addPrompt(QStringLiteral("claude-old"), QStringLiteral("/work/app"), QStringLiteral("older"),
                        now.addSecs(-600));
        agent.addPrompt(QStringLiteral("claude-new"), QStringLiteral("/work/app"), QStringLiteral("newer"),
                        now.addSecs(-60));
        agent.addPrompt(QStringLiteral("claude-site"), QStringLiteral("/work/site"), QStringLiteral("site"),
                        now.addSecs(-300));
        agent.writeRollout(
            QDate::currentDate(), QStringLiteral("rollout-cx.jsonl"),
            {AgentHomeBuilder::sessionMetaLine(QStringLiteral("cx-1"), QStringLiteral("/work/app"),
                                               now.addSecs(-120).toString(Qt::ISODate)),
             AgentHomeBuilder::codexUserLine({QStringLiteral("hello codex")})});
        m_model = std::make_unique<MenuBarViewModel>();
        m_model->settings()->setProviderMode(ProviderMode::both);
        m_model->settings()->setProviderFilter(Provider::claude);
        QSignalSpy applied(m_model->sessionMonitor(), &SessionMonitor::refreshApplied);
        m_model->sessionMonitor()->refreshSessions();
        QTRY_VERIFY_WITH_TIMEOUT(m_model->session(QStringLiteral("cx-1")).has_value() &&
                                     m_model->session(QStringLiteral("claude-site")).has_value(),
                                 10000);
    }

    void cleanup() {
        m_model.reset();
        m_home.reset();
    }

    void lookupsTakeAKeyOrABareIdentifier() {
        QCOMPARE(m_model->session(QStringLiteral("codex:cx-1"))->provider, Provider::codex);
        QCOMPARE(m_model->session(QStringLiteral("cx-1"))->id, QStringLiteral("cx-1"));
        QVERIFY(!m_model->session(QStringLiteral("claude:cx-1")));
        QVERIFY(!m_model->session(QStringLiteral("nobody")));
    }

    void listsFollowTheProviderAndTheChosenProject() {
        QCOMPARE(ids(m_model->sessionsForSelection()),
                 (QStringList{"claude-new", "claude-site", "claude-old"})); // newest first, no Codex
        const QList<Project> projects = m_model->filteredProjects();
        const auto site = std::find_if(projects.begin(), projects.end(), [](const Project& p) {
            return p.path == QLatin1String("/work/site");
        });
        QVERIFY(site != projects.end());
        m_model->setSelectedProject(*site);
        QCOMPARE(ids(m_model->sessionsForSelection()), QStringList{"claude-site"});

        m_model->settings()->setProviderFilter(Provider::codex);
        // The chosen project has no Codex session: every Codex session is listed.
        QCOMPARE(ids(m_model->sessionsForSelection()), QStringList{"cx-1"});
        QCOMPARE(m_model->filteredProjects().size(), 1);
    }

    void resumingFromANotificationShowsTheSession() {
        int boardOpened = 0;
        const auto route = AppDelegate::routeNotificationTap(m_model.get(), [&] { ++boardOpened; });
        route(QStringLiteral("nobody"), false);
        QCOMPARE(boardOpened, 0);
        route(QStringLiteral("claude-new"), false); // resuming in the board is the default
        QCOMPARE(m_model->pendingResumeSessionID(), QStringLiteral("claude:claude-new"));
        QCOMPARE(boardOpened, 1);
    }

    void aSessionRunningInTheBoardIsShownThere() {
        m_model->settings()->setResumeInBoard(false);
        const AgentSession session = *m_model->session(QStringLiteral("claude-new"));
        TerminalLaunchSpec launch;
        launch.projectPath = m_home->path();
        launch.mode = TerminalLaunchMode::resume(session.id);
        const auto lookup = m_model->embeddedTerminalManager()->terminalView(launch, sessionKey(session));
        QVERIFY(lookup.view);
        QSignalSpy board(m_model.get(), &MenuBarViewModel::boardRequested);
        m_model->resumeSession(session);
        QCOMPARE(board.count(), 1);
        QCOMPARE(m_model->pendingResumeSessionID(), QStringLiteral("claude:claude-new"));
    }

    void sessionActionsRedrawTheLists() {
        const AgentSession codex = *m_model->session(QStringLiteral("cx-1"));
        QSignalSpy version(m_model.get(), &MenuBarViewModel::sessionVersionChanged);
        m_model->pinSession(codex);
        QVERIFY(m_model->pinnedSessions().isEmpty()); // the filter shows Claude
        m_model->settings()->setProviderFilter(Provider::codex);
        QTRY_COMPARE(ids(m_model->pinnedSessions()), QStringList{"cx-1"});
        m_model->renameSession(codex, QStringLiteral("Named"));
        m_model->unpinSession(codex);
        m_model->dismissSession(codex);
        QCOMPARE(version.count(), 4);
        QCOMPARE(m_model->sessionVersion(), 4);
    }

    // A terminal's agent counts as working while its session's state says running, whichever list
    // shows the session; a launch whose session is not known yet does not.
    void terminalsWorkWhileTheirSessionRuns() {
        QCOMPARE(m_model->session(QStringLiteral("claude-new"))->state, SessionState::running);
        QCOMPARE(m_model->session(QStringLiteral("claude-old"))->state, SessionState::idle);
        QCOMPARE(m_model->session(QStringLiteral("cx-1"))->state, SessionState::running);
        EmbeddedTerminalManager* terminals = m_model->embeddedTerminalManager();
        const QString launchKey = QStringLiteral("6F1C2D3E-0000-4000-8000-00000000000A");
        for (const QString& key : {QStringLiteral("claude:claude-new"), QStringLiteral("claude:claude-old"),
                                   QStringLiteral("codex:cx-1"), launchKey}) {
            TerminalLaunchSpec launch; // the stand-in agent on the PATH, which keeps running
            launch.projectPath = m_home->path();
            launch.mode = TerminalLaunchMode::resume(key.section(':', -1));
            QVERIFY(terminals->terminalView(launch, key).view);
        }
        m_model->dismissSession(*m_model->session(QStringLiteral("cx-1")));
        QVERIFY(terminals->isWorking(QStringLiteral("claude:claude-new")));
        QVERIFY(!terminals->isWorking(QStringLiteral("claude:claude-old")));
        QVERIFY(terminals->isWorking(QStringLiteral("codex:cx-1"))); // dismissed, still at work
        QVERIFY(!terminals->isWorking(launchKey));
        QCOMPARE(terminals->workingTerminalCount(), 2);
        terminals->terminateAllTerminals();
        QCOMPARE(terminals->workingTerminalCount(), 0);
    }
};

QUORVEL_TEST_MAIN(SessionListsTest)

} // namespace session_lists_test

#include "test_session_lists.moc"
