// The session monitor end to end: start, refreshes computed off the main thread, the split into
// listed, pinned and dismissed sessions, grouping into projects and worktree workspaces with their
// branches from real git repositories, the list actions and what they store.
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/TempGitRepo.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/InotifyHub.h"
#include "system/Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace session_monitor_test {

using namespace quorvel;
using quorvel::test::AgentHomeBuilder;
using quorvel::test::TempGitRepo;
using quorvel::test::TempHome;

QDateTime utcNow() {
    return QDateTime::currentDateTimeUtc();
}

// Starts a refresh and waits until a refresh has been applied.
bool refreshAndWait(SessionMonitor& monitor) {
    QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
    monitor.refreshSessions();
    return applied.wait(10000);
}

bool startAndWait(SessionMonitor& monitor) {
    QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
    monitor.startMonitoring();
    return applied.wait(10000);
}

QStringList ids(const QList<AgentSession>& sessions) {
    QStringList list;
    for (const AgentSession& session : sessions)
        list.append(session.id);
    return list;
}

const Project* projectAt(const SessionMonitor& monitor, const QString& path) {
    for (const Project& project : monitor.projects()) {
        if (project.path == path)
            return &project;
    }
    return nullptr;
}

class SessionMonitorTest : public QObject {
    Q_OBJECT

private slots:
    void startLoadsStoredChoices();
    void malformedStoredChoicesLoadAsEmpty();
    void splitRecencyAndProjectCount();
    void worktreeGroupingAndBranches();
    void worktreesFolderIsCreatedOnlyBesideAProjectsOwnClaudeFolder();
    void worktreeWatchesDoNotGrowWithTheCheckouts();
    void listActionsMoveSessionsAndAreStored();
    void emptySelectionsChangeNothing();
    void renamePatchesListsAndDropsRefreshUnderWay();
    void refreshesAreCoalesced();
    void refreshesKeepBeingAppliedWhileTriggersKeepComing();
    void unchangedRefreshNotifiesNothing();
    void watchersAppearWithTheirFolders();
    void recencyFilterAlwaysRefreshes();
    void changedFilesAreSeenAfterQuietRefreshes();
};

void SessionMonitorTest::startLoadsStoredChoices() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    agent.addPrompt("d", "/work/a", "dismissed one", utcNow());
    agent.addPrompt("p", "/work/a", "pinned one", utcNow());
    agent.addPrompt("n", "/work/a", "named one", utcNow());
    {
        Preferences preferences;
        preferences.setValue("dismissedSessionIds", QStringList{"claude:d"});
        preferences.setValue("pinnedSessionIds", QStringList{"claude:p", "claude:p"});
        preferences.setValue("sessionCustomNames", QVariantMap{{"claude:n", "My name"}});
        preferences.sync();
    }
    SessionMonitor monitor;
    QVERIFY(monitor.projects().isEmpty());
    QVERIFY(startAndWait(monitor));
    QCOMPARE(ids(monitor.dismissedSessions()), QStringList{"d"});
    QCOMPARE(ids(monitor.pinnedSessions()), QStringList{"p"});
    QCOMPARE(monitor.projects().size(), 1);
    QCOMPARE(ids(monitor.projects().first().sessions), QStringList{"n"});
    QCOMPARE(monitor.projects().first().sessions.first().customName, QString("My name"));
    QCOMPARE(monitor.idleThresholdMinutes(), 5.0);
    QCOMPARE(monitor.stalenessThresholdMinutes(), 120.0);
    QCOMPARE(monitor.recencyFilter(), SessionRecency::lastDay);
    QVERIFY(QFileInfo::exists(home.filePath(".vestrel/events.jsonl")));
}

void SessionMonitorTest::malformedStoredChoicesLoadAsEmpty() {
    TempHome home;
    {
        Preferences preferences;
        preferences.setValue("dismissedSessionIds", QVariantList{"claude:a", 5});
        preferences.setValue("pinnedSessionIds", QString("claude:b"));
        preferences.setValue("sessionCustomNames", QVariantMap{{"claude:a", "ok"}, {"claude:b", 7}});
        preferences.sync();
    }
    SessionMonitor monitor;
    QVERIFY(startAndWait(monitor));
    QVERIFY(monitor.dismissedSessionIds().isEmpty());
    QVERIFY(monitor.pinnedSessionIds().isEmpty());
    QVERIFY(monitor.customNameOverrides().isEmpty());
    // The empty values were written back.
    Preferences preferences;
    QCOMPARE(preferences.value("sessionCustomNames").toMap(), QVariantMap());
    QCOMPARE(preferences.value("dismissedSessionIds").toList(), QVariantList());
}

void SessionMonitorTest::splitRecencyAndProjectCount() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    const QDateTime weekAgo = utcNow().addDays(-7);
    agent.addPrompt("recent", "/work/alpha", "r", utcNow().addSecs(-60));
    agent.addPrompt("old", "/work/beta", "o", weekAgo);
    agent.addPrompt("old-pinned", "/work/gamma", "op", weekAgo);
    agent.addPrompt("old-dismissed", "/work/delta", "od", weekAgo);
    agent.addPrompt("both", "/work/alpha", "b", utcNow());
    agent.addPrompt("tree", "/work/alpha/.claude/worktrees/fix", "t", utcNow().addSecs(-30));
    {
        Preferences preferences;
        preferences.setValue("pinnedSessionIds", QStringList{"claude:old-pinned", "claude:both"});
        preferences.setValue("dismissedSessionIds", QStringList{"claude:old-dismissed", "claude:both"});
        preferences.sync();
    }
    SessionMonitor monitor;
    QVERIFY(startAndWait(monitor));
    QCOMPARE(ids(monitor.pinnedSessions()), QStringList{"old-pinned"});
    QCOMPARE(ids(monitor.dismissedSessions()), (QStringList{"both", "old-dismissed"}));
    QCOMPARE(monitor.projects().size(), 1);
    QCOMPARE(monitor.projects().first().path, QString("/work/alpha"));
    QCOMPARE(ids(monitor.projects().first().sessions), (QStringList{"tree", "recent"}));
    // alpha (with its worktree session), beta (cut by the recency window) and gamma (pinned).
    QCOMPARE(monitor.totalProjectCount(), 3);
    // Pinned and dismissed sessions keep the paths the store gave them.
    QCOMPARE(monitor.pinnedSessions().first().workingDirectory, std::nullopt);

    QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
    monitor.setRecencyFilter(SessionRecency::all);
    QVERIFY(applied.wait());
    QCOMPARE(monitor.projects().size(), 2);
    QCOMPARE(monitor.projects().at(1).path, QString("/work/beta"));
}

void SessionMonitorTest::worktreeGroupingAndBranches() {
    TempHome home;
    TempGitRepo repo;
    repo.git({"worktree", "add", "-q", "-b", "fix-login", ".claude/worktrees/fix-login"});
    QDir().mkpath(repo.path() + "/.claude/worktrees/quiet");
    AgentHomeBuilder::writeFile(repo.path() + "/.claude/worktrees/notes.txt", "not a worktree");
    const QString tree = repo.path() + "/.claude/worktrees/fix-login";

    AgentHomeBuilder agent(home.path());
    agent.addPrompt("in-tree", tree, "worktree session", utcNow().addSecs(-20));
    agent.addPrompt("main-session", repo.path(), "main session", utcNow().addSecs(-10));
    agent.addPrompt("hooked", repo.path(), "cwd from hook", utcNow().addSecs(-30));
    agent.addPrompt("blank-cwd", repo.path(), "blank hook cwd", utcNow().addSecs(-40));
    agent.appendEvent("Stop", "hooked", tree + "/src", utcNow().addSecs(-30).toSecsSinceEpoch());
    agent.appendEvent("Stop", "blank-cwd", QString("   "), utcNow().addSecs(-40).toSecsSinceEpoch());

    SessionMonitor monitor;
    QSignalSpy branches(&monitor, &SessionMonitor::workspaceBranchesRefreshed);
    QVERIFY(startAndWait(monitor));
    // The replayed events count from the next refresh on.
    QVERIFY(refreshAndWait(monitor));
    QTRY_VERIFY(branches.count() >= 1);
    QTRY_VERIFY_WITH_TIMEOUT(projectAt(monitor, repo.path()) &&
                                 projectAt(monitor, repo.path())->workspaces.size() == 3 &&
                                 projectAt(monitor, repo.path())->workspaces.at(1).currentBranch,
                             10000);
    const Project* project = projectAt(monitor, repo.path());
    QCOMPARE(monitor.projects().size(), 1);
    QCOMPARE(ids(project->sessions), (QStringList{"main-session", "in-tree", "hooked", "blank-cwd"}));
    QCOMPARE(project->sessions.at(1).projectPath, repo.path());
    QCOMPARE(project->sessions.at(1).workingDirectory, tree);
    QCOMPARE(project->sessions.at(3).workingDirectory, repo.path());

    QStringList workspaceNames;
    for (const Workspace& workspace : project->workspaces)
        workspaceNames.append(workspace.name);
    workspaceNames.sort();
    QCOMPARE(workspaceNames, (QStringList{"fix-login", "main", "quiet"}));
    const Workspace& main = project->workspaces.first();
    QCOMPARE(main.id, QString("main"));
    QVERIFY(main.isMain);
    QCOMPARE(main.path, repo.path());
    QCOMPARE(ids(main.sessions), (QStringList{"main-session", "blank-cwd"}));
    for (const Workspace& workspace : project->workspaces) {
        if (workspace.name == "fix-login") {
            QCOMPARE(workspace.path, tree);
            QVERIFY(!workspace.isMain);
            QCOMPARE(ids(workspace.sessions), (QStringList{"in-tree", "hooked"}));
            QTRY_COMPARE(projectAt(monitor, repo.path())
                             ->workspaces.at(project->workspaces.indexOf(workspace))
                             .currentBranch,
                         QString("fix-login"));
        }
        if (workspace.name == "quiet")
            QVERIFY(workspace.sessions.isEmpty());
    }
    QTRY_COMPARE(projectAt(monitor, repo.path())->workspaces.first().currentBranch, QString("main"));

    // A branch handed in for a path written with a trailing "/".
    const int generation = monitor.refreshGeneration();
    QSignalSpy lastRefresh(&monitor, &SessionMonitor::lastRefreshChanged);
    monitor.updateWorkspaceBranch("feature/x", repo.path() + "/");
    QCOMPARE(projectAt(monitor, repo.path())->workspaces.first().currentBranch, QString("feature/x"));
    QCOMPARE(monitor.refreshGeneration(), generation + 1);
    QCOMPARE(lastRefresh.count(), 1);
    // A refresh keeps the branch it had until git is asked again, which gives the true one back.
    QVERIFY(refreshAndWait(monitor));
    QTRY_COMPARE(projectAt(monitor, repo.path())->workspaces.first().currentBranch, QString("main"));

    // A detached checkout reads as "HEAD".
    repo.git({"checkout", "-q", "--detach"});
    QVERIFY(refreshAndWait(monitor));
    QTRY_COMPARE(projectAt(monitor, repo.path())->workspaces.first().currentBranch, QString("HEAD"));
}

void SessionMonitorTest::worktreesFolderIsCreatedOnlyBesideAProjectsOwnClaudeFolder() {
    TempHome home;
    TempGitRepo repo;
    QDir().mkpath(repo.path() + "/.claude");
    AgentHomeBuilder agent(home.path());
    agent.addPrompt("a", repo.path(), "x", utcNow());
    agent.addPrompt("h", home.path(), "started in home", utcNow());
    agent.addPrompt("gone", "/nonexistent/project", "x", utcNow());
    SessionMonitor monitor;
    QVERIFY(startAndWait(monitor));
    QVERIFY(QFileInfo(repo.path() + "/.claude/worktrees").isDir());
    QVERIFY(!QFileInfo::exists(home.filePath(".claude/worktrees")));
    QCOMPARE(monitor.worktreeWatcherPaths(), QStringList{repo.path()});

    // The project leaves the list: its watcher goes; it comes back: a new one.
    monitor.dismissSession("claude:a");
    QTRY_VERIFY(monitor.worktreeWatcherPaths().isEmpty());
    monitor.undismissSession("claude:a");
    QTRY_COMPARE(monitor.worktreeWatcherPaths(), QStringList{repo.path()});
}

void SessionMonitorTest::worktreeWatchesDoNotGrowWithTheCheckouts() {
    // A worktree with installed dependencies: hundreds of folders the monitor has no use for.
    TempHome home;
    TempGitRepo repo;
    const QString tree = repo.path() + "/.claude/worktrees/feature";
    for (int i = 0; i < 300; ++i)
        QVERIFY(QDir().mkpath(tree + QString("/node_modules/package%1/dist").arg(i)));
    AgentHomeBuilder(home.path()).addPrompt("a", repo.path(), "a", utcNow());
    const int before = InotifyHub::instance()->watchCount();
    SessionMonitor monitor;
    QVERIFY(startAndWait(monitor));
    QCOMPARE(monitor.worktreeWatcherPaths(), QStringList{repo.path()});
    QVERIFY2(InotifyHub::instance()->watchCount() - before < 50,
             qPrintable(QString::number(InotifyHub::instance()->watchCount() - before)));

    // A new worktree still reaches the list.
    QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
    QVERIFY(QDir().mkpath(repo.path() + "/.claude/worktrees/second"));
    QVERIFY(applied.wait(10000));
}

void SessionMonitorTest::listActionsMoveSessionsAndAreStored() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    agent.addPrompt("a", "/work/app", "a", utcNow());
    agent.addPrompt("b", "/work/app/.claude/worktrees/t", "b", utcNow().addSecs(-5));
    agent.addPrompt("c", "/work/other", "c", utcNow().addSecs(-10));
    SessionMonitor monitor;
    QVERIFY(startAndWait(monitor));

    monitor.pinSession("claude:a");
    QTRY_COMPARE(ids(monitor.pinnedSessions()), QStringList{"a"});
    // Dismissing a pinned session unpins it; restoring does not pin it again.
    monitor.dismissSession("claude:a");
    QCOMPARE(monitor.pinnedSessionIds(), QSet<QString>());
    QCOMPARE(monitor.dismissedSessionIds(), QSet<QString>{"claude:a"});
    QTRY_COMPARE(ids(monitor.dismissedSessions()), QStringList{"a"});
    QVERIFY(monitor.pinnedSessions().isEmpty());
    monitor.undismissSession("claude:a");
    QTRY_VERIFY(monitor.dismissedSessions().isEmpty());
    QVERIFY(monitor.pinnedSessions().isEmpty());

    // Pinning a dismissed session keeps it dismissed.
    monitor.dismissSessions({"claude:b", "claude:c"});
    monitor.pinSessions({"claude:c"});
    QTRY_COMPARE(ids(monitor.dismissedSessions()), (QStringList{"b", "c"}));
    QVERIFY(monitor.pinnedSessions().isEmpty());

    // Restoring by project path matches the path as stored: the worktree session stays.
    monitor.restoreDismissedSessions("/work/app");
    monitor.restoreDismissedSessions("/work/other/");
    monitor.restoreDismissedSessions("/work/app/.claude/worktrees/t");
    QTRY_COMPARE(ids(monitor.dismissedSessions()), QStringList{"c"});

    Preferences preferences;
    QCOMPARE(preferences.value("dismissedSessionIds").toStringList(), QStringList{"claude:c"});
    QCOMPARE(preferences.value("pinnedSessionIds").toStringList(), QStringList{"claude:c"});
    monitor.unpinSessions({"claude:c"});
    monitor.undismissSessions({"claude:c", "claude:unknown"});
    QTRY_VERIFY(monitor.dismissedSessions().isEmpty());
    QCOMPARE(preferences.value("pinnedSessionIds").toStringList(), QStringList());

    // After a relaunch the choices are back.
    monitor.pinSession("claude:b");
    monitor.renameSession("claude:c", "  Renamed  ");
    SessionMonitor relaunched;
    QVERIFY(startAndWait(relaunched));
    QCOMPARE(relaunched.pinnedSessionIds(), QSet<QString>{"claude:b"});
    QCOMPARE(relaunched.customNameOverrides(), (QHash<QString, QString>{{"claude:c", "Renamed"}}));
}

void SessionMonitorTest::emptySelectionsChangeNothing() {
    TempHome home;
    SessionMonitor monitor;
    QVERIFY(startAndWait(monitor));
    const int generation = monitor.refreshGeneration();
    monitor.dismissSessions({});
    monitor.pinSessions({});
    monitor.unpinSessions({});
    monitor.undismissSessions({});
    monitor.restoreDismissedSessions("/nowhere");
    QCOMPARE(monitor.refreshGeneration(), generation);
    // One already dismissed still writes and refreshes.
    QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
    monitor.dismissSession("claude:x");
    QTRY_COMPARE(applied.count(), 1);
    QCOMPARE(monitor.refreshGeneration(), generation + 2); // the choice changed, a refresh started
    monitor.dismissSession("claude:x");
    QCOMPARE(monitor.refreshGeneration(), generation + 3);
    QTRY_COMPARE(applied.count(), 2);
}

void SessionMonitorTest::renamePatchesListsAndDropsRefreshUnderWay() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    agent.addPrompt("listed", "/work/app", "l", utcNow(), QString("History name"));
    agent.addPrompt("pinned", "/work/app", "p", utcNow());
    agent.addPrompt("gone", "/work/app", "g", utcNow());
    {
        Preferences preferences;
        preferences.setValue("pinnedSessionIds", QStringList{"claude:pinned"});
        preferences.setValue("dismissedSessionIds", QStringList{"claude:gone"});
        preferences.sync();
    }
    SessionMonitor monitor;
    QVERIFY(startAndWait(monitor));

    QSignalSpy discarded(&monitor, &SessionMonitor::refreshDiscarded);
    monitor.refreshSessions();
    monitor.renameSession("claude:listed", "  New name\n");
    monitor.renameSession("claude:pinned", "Pin name");
    monitor.renameSession("claude:gone", "Gone name");
    QVERIFY(discarded.wait());
    QCOMPARE(monitor.projects().first().sessions.first().customName, QString("New name"));
    QCOMPARE(monitor.projects().first().workspaces.first().sessions.first().customName, QString("New name"));
    QCOMPARE(monitor.dismissedSessions().first().customName, QString("Gone name"));
    QCOMPARE(monitor.pinnedSessions().first().customName, std::nullopt);
    QVERIFY(refreshAndWait(monitor));
    QCOMPARE(monitor.pinnedSessions().first().customName, QString("Pin name"));

    // A blank name removes the user's name; the history's own name comes back.
    monitor.renameSession("claude:listed", " \t ");
    QCOMPARE(monitor.projects().first().sessions.first().customName, std::nullopt);
    QVERIFY(!monitor.customNameOverrides().contains("claude:listed"));
    QVERIFY(refreshAndWait(monitor));
    QCOMPARE(monitor.projects().first().sessions.first().customName, QString("History name"));
}

void SessionMonitorTest::refreshesAreCoalesced() {
    TempHome home;
    AgentHomeBuilder(home.path()).addPrompt("a", "/work/app", "a", utcNow());
    SessionMonitor monitor;
    QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
    QSignalSpy discarded(&monitor, &SessionMonitor::refreshDiscarded);
    const int generation = monitor.refreshGeneration();
    // One computes; every call meanwhile makes one more, which follows it.
    for (int i = 0; i < 10; ++i)
        monitor.refreshSessions();
    QCOMPARE(monitor.refreshGeneration(), generation + 1);
    QVERIFY(monitor.isRefreshing());
    QTRY_COMPARE(applied.count(), 2);
    QTRY_VERIFY(!monitor.isRefreshing());
    QCOMPARE(monitor.refreshGeneration(), generation + 2);
    QCOMPARE(discarded.count(), 0);
    QCOMPARE(monitor.projects().size(), 1);
}

void SessionMonitorTest::refreshesKeepBeingAppliedWhileTriggersKeepComing() {
    // Triggers arrive faster than a refresh computes (agents writing all the time): refreshes
    // are still applied, one after another, and never two at once.
    TempHome home;
    AgentHomeBuilder agent(home.path());
    for (int i = 0; i < 40; ++i) {
        const QString id = QString("s%1").arg(i);
        agent.addPrompt(id, QString("/work/p%1").arg(i % 7), "prompt", utcNow().addSecs(-i));
        agent.writeTranscript(id, QString("/work/p%1").arg(i % 7),
                              {AgentHomeBuilder::userLine("hello"), AgentHomeBuilder::userLine("again")},
                              utcNow().addSecs(-i));
    }
    SessionMonitor monitor;
    QSignalSpy applied(&monitor, &SessionMonitor::refreshApplied);
    QSignalSpy discarded(&monitor, &SessionMonitor::refreshDiscarded);
    const int generation = monitor.refreshGeneration();
    int triggers = 0;
    QTimer trigger;
    trigger.setInterval(0);
    connect(&trigger, &QTimer::timeout, &monitor, [&] {
        ++triggers;
        monitor.refreshSessions();
    });
    trigger.start();
    QTRY_VERIFY_WITH_TIMEOUT(applied.count() >= 3, 20000);
    trigger.stop();
    QVERIFY(triggers > applied.count());
    QCOMPARE(discarded.count(), 0);
    // Computations started: those applied, and at most the one still running.
    QVERIFY(monitor.refreshGeneration() - generation <= applied.count() + 1);
    QTRY_VERIFY(!monitor.isRefreshing());
    QCOMPARE(monitor.refreshGeneration() - generation, applied.count());
}

void SessionMonitorTest::unchangedRefreshNotifiesNothing() {
    TempHome home;
    AgentHomeBuilder agent(home.path());
    agent.addPrompt("a", "/work/app", "a", utcNow().addSecs(-30));
    agent.addPrompt("b", "/work/other", "b", utcNow().addSecs(-60));
    agent.addPrompt("c", "/work/App", "c", utcNow().addSecs(-90));
    SessionMonitor monitor;
    QVERIFY(startAndWait(monitor));
    QSignalSpy projects(&monitor, &SessionMonitor::projectsChanged);
    QSignalSpy count(&monitor, &SessionMonitor::totalProjectCountChanged);
    QSignalSpy dismissedIds(&monitor, &SessionMonitor::dismissedSessionIdsChanged);
    QSignalSpy lastRefresh(&monitor, &SessionMonitor::lastRefreshChanged);
    const QList<Project> before = monitor.projects();
    QVERIFY(refreshAndWait(monitor));
    QVERIFY(refreshAndWait(monitor));
    QCOMPARE(projects.count(), 0);
    QCOMPARE(count.count(), 0);
    QCOMPARE(dismissedIds.count(), 0);
    QVERIFY(lastRefresh.count() >= 2);
    QCOMPARE(monitor.projects(), before);
    QStringList paths;
    for (const Project& project : monitor.projects())
        paths.append(project.path);
    QCOMPARE(paths, (QStringList{"/work/App", "/work/app", "/work/other"}));
}

void SessionMonitorTest::watchersAppearWithTheirFolders() {
    TempHome home;
    SessionMonitor monitor;
    QVERIFY(startAndWait(monitor));
    QVERIFY(!monitor.hasCodexDirectoryWatcher());
    QVERIFY(!QFileInfo::exists(home.filePath(".codex")));
    AgentHomeBuilder agent(home.path());
    agent.writeRollout(QDate::currentDate(), "r.jsonl",
                       {AgentHomeBuilder::sessionMetaLine("cx", "/work/c", "2025-01-01T00:00:00Z"),
                        AgentHomeBuilder::codexUserLine({"hello"})});
    QVERIFY(refreshAndWait(monitor));
    QVERIFY(monitor.hasCodexDirectoryWatcher());
    QCOMPARE(monitor.projects().size(), 1);
    // A new rollout file reaches the list through the Codex watcher alone.
    agent.writeRollout(QDate::currentDate(), "r2.jsonl",
                       {AgentHomeBuilder::sessionMetaLine("cx2", "/work/d", "2025-01-01T00:00:00Z")});
    QTRY_COMPARE_WITH_TIMEOUT(monitor.projects().size(), 2, 10000);

    // "~/.claude" made after the start: watched from the next refresh on.
    agent.addPrompt("late", "/work/late", "x", utcNow());
    QVERIFY(refreshAndWait(monitor));
    QCOMPARE(monitor.projects().size(), 3);
    agent.addPrompt("later", "/work/later", "x", utcNow());
    QTRY_COMPARE_WITH_TIMEOUT(monitor.projects().size(), 4, 10000);
}

void SessionMonitorTest::recencyFilterAlwaysRefreshes() {
    TempHome home;
    SessionMonitor monitor;
    QVERIFY(startAndWait(monitor));
    QSignalSpy recency(&monitor, &SessionMonitor::recencyFilterChanged);
    QSignalSpy staleness(&monitor, &SessionMonitor::stalenessThresholdMinutesChanged);
    int generation = monitor.refreshGeneration();
    monitor.setRecencyFilter(SessionRecency::lastDay);
    QCOMPARE(monitor.refreshGeneration(), generation + 1);
    QCOMPARE(recency.count(), 0);
    generation = monitor.refreshGeneration();
    monitor.setStalenessThresholdMinutes(60);
    monitor.setStalenessThresholdMinutes(60);
    QCOMPARE(staleness.count(), 1);
    QCOMPARE(monitor.refreshGeneration(), generation);
}

void SessionMonitorTest::changedFilesAreSeenAfterQuietRefreshes() {
    // Files nothing touched are not looked at again; every kind of change still shows.
    TempHome home;
    AgentHomeBuilder agent(home.path());
    const QDateTime earlier = utcNow().addSecs(-600);
    agent.addPrompt("c", "/work/app", "claude", earlier);
    agent.addPrompt("untitled", "/work/app", "no summary yet", earlier);
    const QString transcript =
        agent.writeTranscript("c", "/work/app", {AgentHomeBuilder::userLine("hi")}, earlier);
    agent.writeTranscript("untitled", "/work/app", {AgentHomeBuilder::userLine("hi")}, earlier);
    const QString rollout =
        agent.writeRollout(QDate::currentDate(), "r.jsonl",
                           {AgentHomeBuilder::sessionMetaLine("x", "/work/app", "2025-01-01T00:00:00Z"),
                            AgentHomeBuilder::codexUserLine({"first"})},
                           earlier);
    SessionMonitor monitor;
    QVERIFY(startAndWait(monitor));
    for (int i = 0; i < 3; ++i)
        QVERIFY(refreshAndWait(monitor));
    auto find = [&](const QString& id) {
        for (const AgentSession& session : monitor.projects().first().sessions) {
            if (session.id == id)
                return session;
        }
        return AgentSession{};
    };
    QCOMPARE(find("c").lastActive, earlier);

    const QDateTime later = utcNow().addSecs(-5);
    AgentHomeBuilder::setModified(transcript, later);
    agent.writeRollout(QDate::currentDate(), "r.jsonl",
                       {AgentHomeBuilder::sessionMetaLine("x", "/work/app", "2025-01-01T00:00:00Z"),
                        AgentHomeBuilder::codexUserLine({"second version"})},
                       later);
    agent.writeSummary("untitled", "/work/app", "# Now titled\n");
    QTRY_COMPARE_WITH_TIMEOUT(find("c").lastActive, later, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(find("x").displayText, QString("second version"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(find("untitled").sessionMemoryTitle, QString("Now titled"), 10000);
    // And without any watcher's help, through the next refresh alone.
    AgentHomeBuilder::setModified(transcript, later.addSecs(2));
    QVERIFY(refreshAndWait(monitor));
    QTRY_COMPARE(find("c").lastActive, later.addSecs(2));
}

QUORVEL_TEST_GUILESS_MAIN(SessionMonitorTest)

} // namespace session_monitor_test

#include "test_session_monitor.moc"
