// The board's read-only lookups and the session pane's choice, as tables over fixture projects.
#include "support/TestMain.h"
#include "views/board/BoardLookups.h"
#include "views/board/SessionPaneChoice.h"
#include "views/board/sidebar/SidebarNewWork.h"

#include <QtTest>

Q_DECLARE_METATYPE(quorvel::BoardSelection)
Q_DECLARE_METATYPE(quorvel::SessionPaneChoice::Inputs)

namespace board_lookups_test {

using namespace quorvel;

AgentSession session(const QString& id, const QString& project, Provider provider = Provider::claude,
                     std::optional<QString> workingDirectory = std::nullopt) {
    AgentSession s;
    s.id = id;
    s.projectPath = project;
    s.provider = provider;
    s.workingDirectory = workingDirectory;
    return s;
}

Workspace workspace(const QString& id, const QString& path, std::optional<QString> branch,
                    QList<AgentSession> sessions, bool isMain = false) {
    Workspace w;
    w.id = id;
    w.name = id;
    w.path = path;
    w.isMain = isMain;
    w.currentBranch = branch;
    w.sessions = sessions;
    return w;
}

Project project(const QString& path, QList<AgentSession> sessions, QList<Workspace> workspaces = {}) {
    Project p;
    p.id = path;
    p.path = path;
    p.sessions = sessions;
    p.workspaces = workspaces;
    return p;
}

// /src/app with a main checkout (branch main, session a) and a worktree (no branch, session w),
// /src/lib with session b; a pinned session p of an unmonitored folder.
BoardSelection fixture() {
    const AgentSession a = session("a", "/src/app");
    const AgentSession w =
        session("w", "/src/app", Provider::claude, QString("/src/app/.claude/worktrees/feat"));
    const AgentSession b = session("b", "/src/lib");
    BoardSelection s;
    s.monitorProjects = {project("/src/app", {a, w},
                                 {workspace("main", "/src/app", QString("main"), {a}, true),
                                  workspace("feat", "/src/app/.claude/worktrees/feat", std::nullopt, {w}),
                                  workspace("late", "/src/app/late", QString("late-branch"), {w})}),
                         project("/src/lib", {b})};
    s.filteredProjects = s.monitorProjects;
    s.pinnedSessions = {session("p", "/elsewhere/tool")};
    ProjectLink link;
    link.branch = QString("feat/7-linked");
    s.projectLinks.insert("/src/app", link);
    return s;
}

BoardSelection selecting(const QString& key) {
    BoardSelection s = fixture();
    s.primarySelectedSessionKey = key;
    s.selectedSessionIDs = {key};
    return s;
}

PendingSession pending(const QString& folder) {
    return PendingSession{"LAUNCH-KEY", folder, "New Session", QDateTime::currentDateTimeUtc(),
                          Provider::claude};
}

class BoardLookupsTest : public QObject {
    Q_OBJECT

private slots:
    void lookups_data() {
        QTest::addColumn<BoardSelection>("selection");
        QTest::addColumn<QString>("session");       // id of selectedSession, "" for none
        QTest::addColumn<QString>("activeProject"); // path, "" for none
        QTest::addColumn<QString>("boardProject");  // path, "" for none
        QTest::addColumn<QString>("branch");        // "" for none
        QTest::addColumn<QString>("workingDirectory");

        QTest::newRow("nothing selected") << fixture() << ""
                                          << ""
                                          << ""
                                          << ""
                                          << "";
        QTest::newRow("session in the main checkout") << selecting("claude:a") << "a"
                                                      << "/src/app"
                                                      << "/src/app"
                                                      << "main"
                                                      << "/src/app";
        // The worktree holding the session has no branch: the link's branch, not a later workspace's.
        QTest::newRow("session in a worktree without a branch") << selecting("claude:w") << "w"
                                                                << "/src/app"
                                                                << "/src/app"
                                                                << "feat/7-linked"
                                                                << "/src/app/.claude/worktrees/feat";
        QTest::newRow("a key of the other agent is not found") << selecting("codex:a") << ""
                                                               << ""
                                                               << ""
                                                               << ""
                                                               << "";
        QTest::newRow("pinned session of an unmonitored folder") << selecting("claude:p") << "p"
                                                                 << "/elsewhere/tool"
                                                                 << "/elsewhere/tool"
                                                                 << ""
                                                                 << "/elsewhere/tool";
        {
            BoardSelection s = selecting("claude:a");
            s.isNewSession = true;
            QTest::newRow("a new session hides the selected one") << s << ""
                                                                  << ""
                                                                  << ""
                                                                  << ""
                                                                  << "";
        }
        {
            BoardSelection s = selecting("claude:a");
            s.pendingSession = pending("/src/./lib/");
            QTest::newRow("a pending launch follows its folder") << s << ""
                                                                 << "/src/lib"
                                                                 << ""
                                                                 << ""
                                                                 << "/src/lib";
        }
        {
            BoardSelection s = fixture();
            s.pendingSession = pending("/new/folder");
            s.selectedProjectPath = QString("/new/folder");
            QTest::newRow("a pending launch in an unknown folder has no active project") << s << ""
                                                                                         << ""
                                                                                         << "/new/folder"
                                                                                         << ""
                                                                                         << "";
        }
        {
            BoardSelection s = selecting("claude:b");
            s.selectedProjectPath = QString("/src/app/");
            QTest::newRow("the selected folder wins over the session's project") << s << "b"
                                                                                 << "/src/app"
                                                                                 << "/src/app"
                                                                                 << "feat/7-linked"
                                                                                 << "/src/app";
        }
    }

    void lookups() {
        QFETCH(BoardSelection, selection);
        QFETCH(QString, session);
        QFETCH(QString, activeProject);
        QFETCH(QString, boardProject);
        QFETCH(QString, branch);
        QFETCH(QString, workingDirectory);

        const auto selected = selection.selectedSession();
        QCOMPARE(selected ? selected->id : QString(), session);
        const auto active = selection.activeProject();
        QCOMPARE(active ? active->path : QString(), activeProject);
        const auto board = selection.selectedBoardProject();
        QCOMPARE(board ? board->path : QString(), boardProject);
        QCOMPARE(selection.selectedSessionBranch().value_or(QString()), branch);
        if (active)
            QCOMPARE(selection.sessionWorkingDirectory(active->path, active->workspaces), workingDirectory);
        const GitIdentity identity = selection.gitIdentity();
        QCOMPARE(identity.isEmpty(), branch.isEmpty() || activeProject.isEmpty());
        if (!identity.isEmpty())
            QCOMPARE(identity.workingDirectory, workingDirectory);
    }

    void projectsAreFoundByTheirNormalisedFolder() {
        const BoardSelection s = fixture();
        for (const char* path : {"/src/app", "/src/app/", "/src/./app", "src/app", "/src/lib/../app"})
            QVERIFY2(s.projectAtPath(path) && s.projectAtPath(path)->path == "/src/app", qPrintable(path));
        QVERIFY(!s.projectAtPath("/src/App"));
        // An unmonitored session gets a one-session project of its own, without workspaces.
        const BoardSelection pinned = selecting("claude:p");
        const auto made = pinned.selectedSessionProject();
        QVERIFY(made);
        QCOMPARE(made->id, "/elsewhere/tool");
        QCOMPARE(made->sessions.size(), 1);
        QVERIFY(made->workspaces.isEmpty());
    }

    void theGitIdentityKeepsItsPartsApart() {
        const GitIdentity first{"/r/x", "main"};
        const GitIdentity second{"/r/xm", "ain"};
        QVERIFY(first.key() != second.key());
        QVERIFY(first != second);
    }

    void sideDetailsOfTheToolbarAndSheets() {
        QCOMPARE(selecting("claude:w").branchPickerWorkspaceLabel(), std::optional<QString>("feat"));
        QCOMPARE(selecting("claude:a").branchPickerWorkspaceLabel(), std::nullopt); // the main checkout
        QCOMPARE(selecting("claude:b").branchPickerWorkspaceLabel(), std::nullopt); // no workspace holds it
        QCOMPARE(selecting("claude:w").gitWorkingDirectory(), "/src/app/.claude/worktrees/feat");
        QCOMPARE(selecting("claude:a").gitWorkingDirectory(), "/src/app");
        QCOMPARE(fixture().gitWorkingDirectory(), "");
    }

    void newSessionTargets() {
        const BoardSelection s = fixture();
        const QHash<QString, QString> none;
        // A selected folder must be monitored exactly as written; without one the first filtered project.
        QCOMPARE(newSessionProject(QString("/src/lib"), s.monitorProjects, s.filteredProjects)->path,
                 "/src/lib");
        QVERIFY(!newSessionProject(QString("/src/lib/"), s.monitorProjects, s.filteredProjects));
        QCOMPARE(newSessionProject(std::nullopt, s.monitorProjects, s.filteredProjects)->path, "/src/app");
        QVERIFY(!newSessionProject(std::nullopt, s.monitorProjects, {}));

        const Project app = s.monitorProjects.first();
        QCOMPARE(workspacePathForNewSession(app, false, {{"/src/app", "feat"}}), "/src/app");
        QCOMPARE(workspacePathForNewSession(app, true, {{"/src/app", "feat"}}),
                 "/src/app/.claude/worktrees/feat");
        QCOMPARE(workspacePathForNewSession(app, true, none), "/src/app"); // "main"
        QCOMPARE(workspacePathForNewSession(app, true, {{"/src/app", "gone"}}), "/src/app");
        QCOMPARE(workspacePathForNewSession(s.monitorProjects.last(), true, {{"/src/lib", "x"}}), "/src/lib");
    }

    void paneChoice_data() {
        QTest::addColumn<SessionPaneChoice::Inputs>("inputs");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("terminalKey");
        QTest::addColumn<QString>("launchDirectory");
        QTest::addColumn<int>("provider");

        using Kind = SessionPaneChoice::Kind;
        auto base = [](BoardSelection s) {
            SessionPaneChoice::Inputs in;
            in.selection = s;
            in.providerFilter = Provider::codex;
            return in;
        };
        {
            auto in = base(selecting("claude:a"));
            in.selection.pendingSession = pending("/src/lib");
            QTest::newRow("a pending launch wins over a selected session, with its own agent")
                << in << int(Kind::newSessionTerminal) << "LAUNCH-KEY"
                << "/src/lib" << int(Provider::claude);
        }
        {
            auto in = base(selecting("claude:a"));
            in.selection.pendingSession = pending("/new/folder");
            in.selectedWorkspacePath = QString("/new/folder/wt");
            QTest::newRow("the selected workspace is the launch folder")
                << in << int(Kind::newSessionTerminal) << "LAUNCH-KEY"
                << "/new/folder/wt" << int(Provider::claude);
        }
        {
            auto in = base(selecting("claude:0a1b"));
            in.selection.isNewSession = true;
            in.selection.selectedProjectPath = QString("/src/lib");
            QTest::newRow("a provider key gives its bare identifier")
                << in << int(Kind::newSessionTerminal) << "0a1b"
                << "/src/lib" << int(Provider::codex);
        }
        {
            auto in = base(selecting("other:0a1b"));
            in.selection.isNewSession = true;
            in.selection.selectedProjectPath = QString("/src/lib");
            QTest::newRow("a key of no provider is taken whole")
                << in << int(Kind::newSessionTerminal) << "other:0a1b"
                << "/src/lib" << int(Provider::codex);
        }
        {
            auto in = base(selecting("claude:0a1b"));
            in.selection.isNewSession = true;
            in.selection.selectedProjectPath = QString("/src/lib");
            in.activeTerminalKey = QString("ACTIVE");
            QTest::newRow("the active terminal key comes first")
                << in << int(Kind::newSessionTerminal) << "ACTIVE"
                << "/src/lib" << int(Provider::codex);
        }
        {
            auto in = base(fixture());
            in.selection.isNewSession = true;
            in.selection.selectedProjectPath = QString("/src/lib");
            QTest::newRow("no key at all leaves the host empty") << in << int(Kind::newSessionTerminal) << ""
                                                                 << "/src/lib" << int(Provider::codex);
        }
        {
            auto in = base(selecting("claude:a"));
            in.selection.isNewSession = true;
            QTest::newRow("a new session without a folder shows no terminal")
                << in << int(Kind::selectSession) << ""
                << "" << 0;
        }
        QTest::newRow("the selected session resumes under its key")
            << base(selecting("claude:b")) << int(Kind::selectedSession) << "claude:b"
            << "/src/lib" << int(Provider::claude);
        QTest::newRow("nothing chosen") << base(fixture()) << int(Kind::selectSession) << ""
                                        << "" << 0;
        {
            auto in = base(fixture());
            in.selection.filteredProjects.clear();
            QTest::newRow("no projects at all") << in << int(Kind::noProjects) << ""
                                                << "" << 0;
        }
    }

    void paneChoice() {
        QFETCH(SessionPaneChoice::Inputs, inputs);
        QFETCH(int, kind);
        QFETCH(QString, terminalKey);
        QFETCH(QString, launchDirectory);
        QFETCH(int, provider);

        const SessionPaneChoice choice = SessionPaneChoice::choose(inputs);
        QCOMPARE(int(choice.kind), kind);
        QCOMPARE(choice.terminalKey, terminalKey);
        if (choice.kind == SessionPaneChoice::Kind::newSessionTerminal) {
            QCOMPARE(choice.launchSpec.projectPath, launchDirectory);
            QCOMPARE(choice.launchSpec.mode.kind, TerminalLaunchMode::Kind::newSession);
            QCOMPARE(choice.launchSpec.mode.sessionID, terminalKey);
            QCOMPARE(int(choice.launchSpec.provider), provider);
        }
        if (choice.kind == SessionPaneChoice::Kind::selectedSession) {
            QCOMPARE(choice.launchSpec.projectPath, launchDirectory);
            QCOMPARE(choice.launchSpec.mode, TerminalLaunchMode::resume(choice.session->id));
            QCOMPARE(int(choice.launchSpec.provider), provider);
        }
    }

    void aWorktreeLaunchCarriesItsName() {
        SessionPaneChoice::Inputs in;
        in.selection = fixture();
        in.selection.pendingSession = pending("/src/app");
        in.pendingWorktreeLaunchName = QString("  spaced ");
        in.skipPermissions = true;
        const SessionPaneChoice choice = SessionPaneChoice::choose(in);
        QCOMPARE(choice.launchSpec.mode, TerminalLaunchMode::newSession(QString("  spaced "), "LAUNCH-KEY"));
        QVERIFY(choice.launchSpec.skipPermissions);
    }
};

QUORVEL_TEST_GUILESS_MAIN(BoardLookupsTest)

} // namespace board_lookups_test

#include "test_board_lookups.moc"
