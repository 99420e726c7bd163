#include "app/IssueWorkLinkStore.h"
#include "app/QuorvelBoardViewModel.h"
#include "model/SessionKey.h"
#include "support/TestMain.h"
#include "system/DebugLine.h"
#include "system/Preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace board_view_model_test {

using namespace quorvel;

const QDateTime kLaunch = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);

AgentSession session(const QString& id, Provider provider = Provider::claude,
                     const QString& project = QStringLiteral("/work/app"), qint64 startOffsetMs = 0,
                     qint64 activeOffsetMs = 0) {
    AgentSession s;
    s.id = id;
    s.provider = provider;
    s.projectPath = project;
    s.startedAt = kLaunch.addMSecs(startOffsetMs);
    s.lastActive = kLaunch.addMSecs(activeOffsetMs);
    return s;
}

QSet<QString> keys(std::initializer_list<const char*> list) {
    QSet<QString> result;
    for (const char* k : list)
        result.insert(QString::fromLatin1(k));
    return result;
}

// The board window's selection, launch and promotion rules over a real preferences file.
class BoardViewModelTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<IssueWorkLinkStore> m_store;
    std::unique_ptr<QuorvelBoardViewModel> m_model;
    QDateTime m_now;

    void makeModel() {
        m_model.reset();
        m_store = std::make_unique<IssueWorkLinkStore>(m_preferences.get());
        m_model = std::make_unique<QuorvelBoardViewModel>(m_store.get());
        m_model->setClock([this] { return m_now; });
    }

private slots:
    void init() {
        m_preferences = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs.json")));
        for (const QString& key : {QStringLiteral("issueWorkLinks"), QStringLiteral("issueSessionLinks")})
            m_preferences->remove(key);
        m_now = kLaunch;
        makeModel();
    }

    void cleanup() {
        m_model.reset();
        m_store.reset();
        m_preferences.reset();
    }

    void selectingASessionMakesItTheWholeSelectionAndAbandonsALaunch() {
        m_model->startNewSessionInFolder(QStringLiteral("/work/other"), Provider::codex);
        QVERIFY(m_model->pendingSession());
        const QUuid before = m_model->terminalPresentationID();

        AgentSession s = session(QStringLiteral("abc"), Provider::codex);
        s.workingDirectory = QStringLiteral("/work/app/.claude/worktrees/x");
        m_model->selectSession(s, false);
        QCOMPARE(m_model->selectedSessionIDs(), keys({"codex:abc"}));
        QCOMPARE(m_model->primarySelectedSessionKey(), QStringLiteral("codex:abc"));
        QCOMPARE(m_model->activeTerminalKey(), QStringLiteral("codex:abc"));
        QCOMPARE(m_model->selectedProjectPath(), QStringLiteral("/work/app"));
        QCOMPARE(m_model->selectedWorkspacePath(), QStringLiteral("/work/app/.claude/worktrees/x"));
        QVERIFY(!m_model->isNewSession());
        QVERIFY(!m_model->pendingSession());
        QCOMPARE(m_model->terminalPresentationID(), before);
        QCOMPARE(m_model->selectedSessionID(), QStringLiteral("abc"));

        m_model->selectSession(s, true);
        QVERIFY(m_model->terminalPresentationID() != before);
    }

    void clearingTheSelectionKeepsTheLaunchFlags() {
        m_model->startSession(GitHubIssue{}, QStringLiteral("octo/app"), QStringLiteral("/work/app"),
                              Provider::claude);
        m_model->selectSession(std::nullopt, false);
        QVERIFY(m_model->selectedSessionIDs().isEmpty());
        QVERIFY(!m_model->activeTerminalKey());
        QVERIFY(!m_model->pendingSession());
        QVERIFY(!m_model->pendingIssueLaunchKey());
        QVERIFY(m_model->isNewSession());
        QVERIFY(m_model->pendingIssueLinkKey());
    }

    void activatingKeepsTheMultiSelection() {
        m_model->setSelectedSessionIDs(keys({"claude:a", "claude:b"}));
        m_model->activateSession(session(QStringLiteral("b")), false);
        QCOMPARE(m_model->selectedSessionIDs(), keys({"claude:a", "claude:b"}));
        QCOMPARE(m_model->primarySelectedSessionKey(), QStringLiteral("claude:b"));
        QCOMPARE(m_model->activeTerminalKey(), QStringLiteral("claude:b"));
    }

    void reconcileSelection_data() {
        QTest::addColumn<QStringList>("previous");
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QString>("primaryBefore");
        QTest::addColumn<QStringList>("allowedPrimary"); // empty: none

        QTest::newRow("empty clears") << QStringList{"a"} << QStringList{} << "a" << QStringList{};
        QTest::newRow("single becomes primary")
            << QStringList{"a", "b"} << QStringList{"b"} << "a" << QStringList{"b"};
        QTest::newRow("one added becomes primary")
            << QStringList{"a"} << QStringList{"a", "b"} << "a" << QStringList{"b"};
        QTest::newRow("two added keep the primary")
            << QStringList{"a"} << QStringList{"a", "b", "c"} << "a" << QStringList{"a"};
        QTest::newRow("primary gone: any member")
            << QStringList{"a", "b", "c"} << QStringList{"b", "c"} << "a" << QStringList{"b", "c"};
    }

    void reconcileSelection() {
        QFETCH(QStringList, previous);
        QFETCH(QStringList, current);
        QFETCH(QString, primaryBefore);
        QFETCH(QStringList, allowedPrimary);
        m_model->setPrimarySelectedSessionKey(primaryBefore);
        m_model->setSelectedSessionIDs(QSet<QString>(current.begin(), current.end()));
        m_model->reconcileSelection(QSet<QString>(previous.begin(), previous.end()));
        if (allowedPrimary.isEmpty())
            QVERIFY(!m_model->primarySelectedSessionKey());
        else
            QVERIFY2(allowedPrimary.contains(m_model->primarySelectedSessionKey().value_or(QString())),
                     qPrintable(m_model->primarySelectedSessionKey().value_or(QStringLiteral("none"))));
    }

    void switchProviderSelection_data() {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QStringList>("validKeys"); // "*" alone: no set given
        QTest::addColumn<QStringList>("expectedSelection");
        QTest::addColumn<QString>("expectedPrimary"); // "" none, "?" any of the selection

        QTest::newRow("nothing remembered clears") << false << QStringList{"*"} << QStringList{} << "";
        QTest::newRow("no set restores all")
            << true << QStringList{"*"} << QStringList{"codex:a", "codex:b"} << "codex:b";
        QTest::newRow("all still valid") << true << QStringList{"codex:a", "codex:b", "codex:c"}
                                         << QStringList{"codex:a", "codex:b"} << "codex:b";
        QTest::newRow("primary gone, other kept")
            << true << QStringList{"codex:a"} << QStringList{"codex:a"} << "codex:a";
        QTest::newRow("none valid clears") << true << QStringList{"codex:z"} << QStringList{} << "";
    }

    void switchProviderSelection() {
        QFETCH(bool, saved);
        QFETCH(QStringList, validKeys);
        QFETCH(QStringList, expectedSelection);
        QFETCH(QString, expectedPrimary);
        if (saved) {
            m_model->setSelectedSessionIDs(keys({"codex:a", "codex:b"}));
            m_model->setPrimarySelectedSessionKey(QStringLiteral("codex:b"));
            m_model->setSelectedProjectPath(QStringLiteral("/p"));
            m_model->setSelectedWorkspacePath(QStringLiteral("/p/w"));
            m_model->setActiveTerminalKey(QStringLiteral("codex:b"));
            m_model->saveSelection(Provider::codex);
        }
        m_model->selectSession(session(QStringLiteral("x")), false); // the other provider's selection
        const QUuid before = m_model->terminalPresentationID();

        std::optional<QSet<QString>> valid;
        if (validKeys != QStringList{"*"})
            valid = QSet<QString>(validKeys.begin(), validKeys.end());
        m_model->switchProviderSelection(Provider::codex, valid);

        QCOMPARE(m_model->selectedSessionIDs(),
                 QSet<QString>(expectedSelection.begin(), expectedSelection.end()));
        QVERIFY(m_model->terminalPresentationID() != before);
        if (expectedPrimary.isEmpty()) {
            QVERIFY(!m_model->primarySelectedSessionKey());
            QVERIFY(!m_model->selectedProjectPath());
            QVERIFY(!m_model->activeTerminalKey());
        } else {
            QCOMPARE(m_model->primarySelectedSessionKey(), expectedPrimary);
            QCOMPARE(m_model->selectedProjectPath(), QStringLiteral("/p"));
            QCOMPARE(m_model->selectedWorkspacePath(), QStringLiteral("/p/w"));
            QCOMPARE(m_model->activeTerminalKey(), QStringLiteral("codex:b"));
        }
    }

    void workspaceBindingDefaultsToMainAndOutlivesNothing() {
        auto binding = m_model->workspaceSelectionBinding(QStringLiteral("/p"));
        QCOMPARE(binding.value(), QStringLiteral("main"));
        QSignalSpy spy(m_model.get(), &QuorvelBoardViewModel::workspaceSelectionsChanged);
        binding.setValue(QStringLiteral("wt-1"));
        binding.setValue(QStringLiteral("wt-1"));
        QCOMPARE(spy.count(), 2); // every write is announced
        QCOMPARE(binding.value(), QStringLiteral("wt-1"));
        m_model.reset();
        QCOMPARE(binding.value(), QStringLiteral("main"));
        binding.setValue(QStringLiteral("other")); // no crash, nothing to write to
    }

    void launchesSetUpAPendingSession() {
        m_model->startNewSessionInWorkspace(QStringLiteral("/p"), QStringLiteral("/p/wt"), Provider::codex);
        const auto pending = m_model->pendingSession();
        QVERIFY(pending);
        QCOMPARE(pending->projectPath, QStringLiteral("/p"));
        QCOMPARE(pending->displayName, QStringLiteral("New Session"));
        QCOMPARE(pending->provider, Provider::codex);
        QCOMPARE(pending->createdAt, kLaunch);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(pending->id)
                    .hasMatch());
        QCOMPARE(m_model->selectedSessionIDs(), QSet<QString>{pending->id});
        QCOMPARE(m_model->primarySelectedSessionKey(), pending->id);
        QCOMPARE(m_model->activeTerminalKey(), pending->id);
        QCOMPARE(m_model->selectedWorkspacePath(), QStringLiteral("/p/wt"));
        QVERIFY(m_model->isNewSession());
    }

    void newWorktreeLaunchIsAlwaysClaudeAndClosesTheSheet() {
        m_model->setShowNewWorktreeSheet(true);
        m_model->setNewWorktreeName(QStringLiteral("x"));
        m_model->startSessionInNewWorktree(QString(), QStringLiteral("/p"));
        QVERIFY(!m_model->pendingSession());
        QVERIFY(m_model->showNewWorktreeSheet());

        m_model->startSessionInNewWorktree(QStringLiteral(" feature "), QStringLiteral("/p"));
        QCOMPARE(m_model->pendingSession()->provider, Provider::claude);
        QCOMPARE(m_model->pendingSession()->displayName, QStringLiteral("Worktree:  feature "));
        QCOMPARE(m_model->pendingWorktreeLaunchName(), QStringLiteral(" feature "));
        QVERIFY(!m_model->showNewWorktreeSheet());
        QCOMPARE(m_model->newWorktreeName(), QString());
    }

    void equalAssignmentsNotifyNobody() {
        QSignalSpy paths(m_model.get(), &QuorvelBoardViewModel::selectedProjectPathChanged);
        QSignalSpy saved(m_model.get(), &QuorvelBoardViewModel::selectionByProviderChanged);
        m_model->setSelectedProjectPath(QStringLiteral("/p"));
        m_model->setSelectedProjectPath(QStringLiteral("/p"));
        QCOMPARE(paths.count(), 1);
        m_model->setSelectionByProvider(m_model->selectionByProvider());
        QCOMPARE(saved.count(), 1); // the remembered selections announce every assignment
    }

    // ---- promotion ----

    void promotion_data() {
        QTest::addColumn<int>("launchProvider");
        QTest::addColumn<bool>("issueLaunch");
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<QList<AgentSession>>("sessions");
        QTest::addColumn<QString>("expectedKey"); // "" stays pending

        const QString p = QStringLiteral("/work/app");
        const auto claude = int(Provider::claude);
        const auto codex = int(Provider::codex);
        QTest::newRow("exact id promotes at once")
            << claude << false << qint64(0) << QList<AgentSession>{session(QStringLiteral("LAUNCH"))}
            << "claude:LAUNCH";
        QTest::newRow("exact id of the other provider is no match")
            << claude << false << qint64(60000)
            << QList<AgentSession>{session(QStringLiteral("LAUNCH"), Provider::codex)} << "";
        QTest::newRow("codex at 4 s waits")
            << codex << false << qint64(4000)
            << QList<AgentSession>{session(QStringLiteral("c1"), Provider::codex, p, 1000)} << "";
        QTest::newRow("codex at 6 s takes the latest start")
            << codex << false << qint64(6000)
            << QList<AgentSession>{session(QStringLiteral("c1"), Provider::codex, p, 1000),
                                   session(QStringLiteral("c2"), Provider::codex, p, 3000),
                                   session(QStringLiteral("c3"), Provider::codex,
                                           QStringLiteral("/elsewhere"), 4000)}
            << "codex:c2";
        QTest::newRow("codex window start is inclusive")
            << codex << false << qint64(6000)
            << QList<AgentSession>{session(QStringLiteral("c0"), Provider::codex, p, -2000)} << "codex:c0";
        QTest::newRow("codex started 3 s before is never a candidate")
            << codex << true << qint64(60000)
            << QList<AgentSession>{session(QStringLiteral("c0"), Provider::codex, p, -3000)} << "";
        QTest::newRow("plain claude launch gets no fallback")
            << claude << false << qint64(60000)
            << QList<AgentSession>{session(QStringLiteral("s1"), Provider::claude, p, 1000)} << "";
        QTest::newRow("issue launch at 12 s waits")
            << claude << true << qint64(12000)
            << QList<AgentSession>{session(QStringLiteral("s1"), Provider::claude, p, 1000)} << "";
        QTest::newRow("issue launch at 13 s takes the most recently active")
            << claude << true << qint64(13000)
            << QList<AgentSession>{session(QStringLiteral("s1"), Provider::claude, p, 1000, 9000),
                                   session(QStringLiteral("s2"), Provider::claude, p, 2000, 5000),
                                   session(QStringLiteral("s3"), Provider::codex, p, 2000, 12000)}
            << "claude:s1";
        QTest::newRow("issue fallback tie goes to the later start")
            << claude << true << qint64(13000)
            << QList<AgentSession>{session(QStringLiteral("s1"), Provider::claude, p, 1000, 9000),
                                   session(QStringLiteral("s2"), Provider::claude, p, 2000, 9000)}
            << "claude:s2";
    }

    void aLaunchKeyMatchesItsSessionInAnyCase() {
        // The launch key is an upper-case UUID; the agent writes the identifier it was given in
        // lower case. Other identifiers must match exactly.
        m_model->startNewSessionInFolder(QStringLiteral("/work/app"), Provider::claude);
        const QString launchKey = m_model->pendingSession()->id;
        QCOMPARE(launchKey, launchKey.toUpper());
        QList<QPair<QString, QString>> rekeys;
        m_model->setOnSessionIDPromoted([&](const QString& from, const QString& to) {
            rekeys.append({from, to});
        });
        m_model->resolvePendingSession({session(launchKey.toLower())});
        QCOMPARE(rekeys, (QList<QPair<QString, QString>>{{launchKey, "claude:" + launchKey.toLower()}}));
        QVERIFY(!m_model->pendingSession());

        m_model->startNewSessionInFolder(QStringLiteral("/work/app"), Provider::claude);
        PendingSession pending = *m_model->pendingSession();
        pending.id = QStringLiteral("Launch-Key");
        m_model->setPendingSession(pending);
        m_model->resolvePendingSession({session(QStringLiteral("launch-key"))});
        QVERIFY(m_model->pendingSession());
    }

    void promotion() {
        QFETCH(int, launchProvider);
        QFETCH(bool, issueLaunch);
        QFETCH(qint64, ageMs);
        QFETCH(QList<AgentSession>, sessions);
        QFETCH(QString, expectedKey);

        QStringList lines;
        const auto previous = setDebugLineObserver([&](const QString& line) { lines << line; });
        auto restore = qScopeGuard([&] { setDebugLineObserver(previous); });

        if (issueLaunch) {
            GitHubIssue issue;
            issue.number = 7;
            issue.title = QStringLiteral("Login");
            m_model->startSession(issue, QStringLiteral("octo/app"), QStringLiteral("/work/app"),
                                  Provider(launchProvider));
        } else {
            m_model->startNewSessionInFolder(QStringLiteral("/work/app"), Provider(launchProvider));
        }
        // The launch's identifier is replaced so that the table can name it.
        PendingSession pending = *m_model->pendingSession();
        const QString launchKey = pending.id;
        pending.id = QStringLiteral("LAUNCH");
        m_model->setPendingSession(pending);
        if (issueLaunch)
            m_model->setPendingIssueLaunchKey(launchKey);
        const QUuid presentation = m_model->terminalPresentationID();

        QList<QPair<QString, QString>> rekeys;
        m_model->setOnSessionIDPromoted([&](const QString& from, const QString& to) {
            rekeys.append({from, to});
        });
        m_now = kLaunch.addMSecs(ageMs);
        m_model->resolvePendingSession(sessions);

        if (expectedKey.isEmpty()) {
            QVERIFY(m_model->pendingSession());
            QVERIFY(rekeys.isEmpty());
            return;
        }
        QVERIFY(!m_model->pendingSession());
        QVERIFY(!m_model->pendingIssueLinkKey());
        QCOMPARE(rekeys, (QList<QPair<QString, QString>>{
                             {issueLaunch ? launchKey : QStringLiteral("LAUNCH"), expectedKey}}));
        QCOMPARE(m_model->selectedSessionIDs(), QSet<QString>{expectedKey});
        QCOMPARE(m_model->activeTerminalKey(), expectedKey);
        QVERIFY(!m_model->isNewSession());
        QCOMPARE(m_model->terminalPresentationID(), presentation);
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
            return l.startsWith(QStringLiteral("🔵 [ResolveLinks] "));
        }));
        if (issueLaunch) {
            const auto link = m_model->workLink(QStringLiteral("octo/app"), 7);
            QVERIFY(link);
            QCOMPARE(link->sessionID, expectedKey);
            QVERIFY(link->isSessionConfirmed);
        }
    }

    void promotionToTheActiveKeyLeavesTheSelection() {
        m_model->startNewSessionInFolder(QStringLiteral("/p"), Provider::claude);
        const QString launch = m_model->pendingSession()->id;
        m_model->setActiveTerminalKey(QStringLiteral("claude:") + launch);
        m_model->setSelectedSessionIDs(keys({"claude:other"}));
        m_model->promotePendingSession(session(launch, Provider::claude, QStringLiteral("/p")));
        QVERIFY(!m_model->pendingSession());
        QCOMPARE(m_model->selectedSessionIDs(), keys({"claude:other"}));
    }

    void aLaunchSetAsideIsStillMatchedWithoutMovingTheSelection() {
        m_model->setPendingLaunchAside(); // nothing pending: nothing set aside
        QVERIFY(!m_model->hasLaunchesToResolve());

        GitHubIssue issue;
        issue.number = 7;
        issue.title = QStringLiteral("Login");
        const QString p = QStringLiteral("/work/app");
        m_model->startSession(issue, QStringLiteral("octo/app"), p, Provider::codex);
        const QString launchKey = m_model->pendingSession()->id;
        QList<QPair<QString, QString>> rekeys;
        m_model->setOnSessionIDPromoted([&](const QString& from, const QString& to) {
            rekeys.append({from, to});
        });

        // Another session is shown: the launch leaves the board's state but is kept for matching.
        m_model->setPendingLaunchAside();
        const AgentSession shown = session(QStringLiteral("shown"), Provider::codex, p, 3000, 3000);
        m_model->selectSession(shown, true);
        QVERIFY(!m_model->pendingSession());
        QVERIFY(!m_model->pendingIssueLinkKey());
        QVERIFY(!m_model->isNewSession());
        QVERIFY(m_model->hasLaunchesToResolve());
        QCOMPARE(m_model->setAsideLaunches().size(), 1);
        QCOMPARE(m_model->setAsideLaunches().first().id, launchKey);

        // Brought back, it is the pending launch again as it started; then set aside once more.
        QVERIFY(!m_model->resumeSetAsideLaunch(QStringLiteral("no-such-launch")));
        QVERIFY(m_model->resumeSetAsideLaunch(launchKey));
        QVERIFY(m_model->setAsideLaunches().isEmpty());
        QCOMPARE(m_model->pendingSession()->id, launchKey);
        QCOMPARE(m_model->selectedSessionIDs(), QSet<QString>{launchKey});
        QCOMPARE(m_model->activeTerminalKey(), launchKey);
        QCOMPARE(m_model->pendingIssueLaunchKey(), launchKey);
        QCOMPARE(m_model->pendingIssueLinkKey(), QStringLiteral("octo/app#7"));
        QVERIFY(m_model->isNewSession());
        m_model->setPendingLaunchAside();
        m_model->selectSession(shown, true);

        const AgentSession started = session(QStringLiteral("c1"), Provider::codex, p, 1000, 1000);
        m_now = kLaunch.addMSecs(4000); // too early for Codex's guess
        m_model->resolvePendingSession({shown, started});
        QVERIFY(rekeys.isEmpty());

        // The guess never takes the session on screen, though it started later.
        m_now = kLaunch.addMSecs(6000);
        m_model->resolvePendingSession({shown, started});
        QCOMPARE(rekeys, (QList<QPair<QString, QString>>{{launchKey, QStringLiteral("codex:c1")}}));
        QCOMPARE(m_model->workLink(QStringLiteral("octo/app"), 7)->sessionID, QStringLiteral("codex:c1"));
        QCOMPARE(m_model->selectedSessionIDs(), keys({"codex:shown"}));
        QCOMPARE(m_model->activeTerminalKey(), QStringLiteral("codex:shown"));
        QVERIFY(!m_model->hasLaunchesToResolve());
        QVERIFY(m_model->setAsideLaunches().isEmpty());
        m_model->resolvePendingSession({shown, started});
        QCOMPARE(rekeys.size(), 1);
    }

    // Launches of one folder are matched in launch order: the older one never takes the session a
    // younger one started, whatever the order the refreshes find them in.
    void launchesOfOneFolderAreMatchedInLaunchOrder() {
        const QString p = QStringLiteral("/work/app");
        QList<QPair<QString, QString>> rekeys;
        m_model->setOnSessionIDPromoted([&](const QString& from, const QString& to) {
            rekeys.append({from, to});
        });
        m_model->startNewSessionInFolder(p, Provider::codex);
        const QString older = m_model->pendingSession()->id;
        m_model->setPendingLaunchAside();
        m_now = kLaunch.addSecs(10);
        m_model->startNewSessionInFolder(p, Provider::codex);
        const QString younger = m_model->pendingSession()->id;
        m_model->setPendingLaunchAside();

        // Only the younger launch's agent has written its session so far.
        const AgentSession second = session(QStringLiteral("c2"), Provider::codex, p, 11000, 11000);
        m_now = kLaunch.addSecs(20);
        m_model->resolvePendingSession({second});
        QCOMPARE(rekeys, (QList<QPair<QString, QString>>{{younger, QStringLiteral("codex:c2")}}));
        QCOMPARE(m_model->setAsideLaunches().size(), 1);
        QCOMPARE(m_model->setAsideLaunches().first().id, older);

        // The older one takes its own once it is there, never the younger one's.
        const AgentSession first = session(QStringLiteral("c1"), Provider::codex, p, 1000, 1000);
        m_model->resolvePendingSession({second, first});
        QCOMPARE(rekeys.size(), 2);
        QCOMPARE(rekeys.last(), (QPair<QString, QString>{older, QStringLiteral("codex:c1")}));
        QVERIFY(!m_model->hasLaunchesToResolve());

        // Both written before the first refresh: each launch gets the session it started.
        rekeys.clear();
        m_now = kLaunch.addSecs(100);
        m_model->startNewSessionInFolder(p, Provider::codex);
        const QString third = m_model->pendingSession()->id;
        m_model->setPendingLaunchAside();
        m_now = kLaunch.addSecs(110);
        m_model->startNewSessionInFolder(p, Provider::codex);
        const QString fourth = m_model->pendingSession()->id;
        m_now = kLaunch.addSecs(120);
        m_model->resolvePendingSession({session(QStringLiteral("c4"), Provider::codex, p, 111000, 111000),
                                        session(QStringLiteral("c3"), Provider::codex, p, 101000, 101000)});
        QCOMPARE(rekeys, (QList<QPair<QString, QString>>{{third, QStringLiteral("codex:c3")},
                                                         {fourth, QStringLiteral("codex:c4")}}));
        QCOMPARE(m_model->activeTerminalKey(), QStringLiteral("codex:c4"));
    }

    // A launch whose agent ended is given up once a look at the sessions made after the end found
    // nothing it wrote; one that wrote its session is matched without waiting for the guesses.
    void aLaunchWhoseAgentEndedWithoutASessionGoes() {
        const QString p = QStringLiteral("/work/app");
        const QDateTime ended = QDateTime::currentDateTimeUtc();
        const QDateTime before = ended.addMSecs(-500);
        const QDateTime after = ended.addMSecs(500);

        // Set aside: its row goes, the selection stays where it is.
        m_model->startNewSessionInFolder(p, Provider::codex);
        const QString aside = m_model->pendingSession()->id;
        m_model->setPendingLaunchAside();
        const AgentSession shown =
            session(QStringLiteral("shown"), Provider::codex, QStringLiteral("/other"));
        m_model->selectSession(shown, true);
        QVERIFY(!m_model->noteLaunchEnded(QStringLiteral("codex:shown"), ended)); // no launch's
        QVERIFY(m_model->noteLaunchEnded(aside, ended));
        QSignalSpy rows(m_model.get(), &QuorvelBoardViewModel::setAsideLaunchesChanged);
        m_model->resolvePendingSession({shown}, before); // read before the end: it may still come
        QCOMPARE(m_model->setAsideLaunches().size(), 1);
        m_model->resolvePendingSession({shown});
        QCOMPARE(m_model->setAsideLaunches().size(), 1);
        m_model->resolvePendingSession({shown}, after);
        QVERIFY(m_model->setAsideLaunches().isEmpty());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(m_model->activeTerminalKey(), QStringLiteral("codex:shown"));

        // Pending, on screen: the launch and its selection go.
        m_model->startNewSessionInFolder(p, Provider::claude);
        const QString pending = m_model->pendingSession()->id;
        QVERIFY(m_model->noteLaunchEnded(pending, ended));
        m_model->resolvePendingSession({shown}, after);
        QVERIFY(!m_model->pendingSession());
        QVERIFY(!m_model->isNewSession());
        QVERIFY(m_model->selectedSessionIDs().isEmpty());
        QVERIFY(!m_model->activeTerminalKey());
        QVERIFY(!m_model->hasLaunchesToResolve());

        // A Codex agent that wrote its session and ended at once is matched at once, age aside.
        QList<QPair<QString, QString>> rekeys;
        m_model->setOnSessionIDPromoted([&](const QString& from, const QString& to) {
            rekeys.append({from, to});
        });
        m_model->startNewSessionInFolder(p, Provider::codex);
        const QString quick = m_model->pendingSession()->id;
        QVERIFY(m_model->noteLaunchEnded(quick, ended));
        m_model->resolvePendingSession({session(QStringLiteral("c9"), Provider::codex, p, 500, 500)}, after);
        QCOMPARE(rekeys, (QList<QPair<QString, QString>>{{quick, QStringLiteral("codex:c9")}}));
        QCOMPARE(m_model->activeTerminalKey(), QStringLiteral("codex:c9"));
    }

    // Every launch entry point keeps a launch still waiting for its session: it is set aside,
    // running and matched later, never dropped.
    void aNewLaunchSetsTheWaitingOneAside_data() {
        QTest::addColumn<int>("entry");
        QTest::newRow("new session") << 0;
        QTest::newRow("new session in a folder") << 1;
        QTest::newRow("new worktree") << 2;
        QTest::newRow("issue session") << 3;
    }

    void aNewLaunchSetsTheWaitingOneAside() {
        QFETCH(int, entry);
        const QString p = QStringLiteral("/work/app");
        m_model->startNewSessionInFolder(p, Provider::codex);
        const QString first = m_model->pendingSession()->id;
        m_now = kLaunch.addSecs(3);
        GitHubIssue issue;
        issue.number = 5;
        issue.title = QStringLiteral("Fix it");
        switch (entry) {
        case 0:
            m_model->startNewSessionInWorkspace(p, std::nullopt, Provider::claude);
            break;
        case 1:
            m_model->startNewSessionInFolder(QStringLiteral("/elsewhere"), Provider::claude);
            break;
        case 2:
            m_model->startSessionInNewWorktree(QStringLiteral("feature"), p);
            break;
        case 3:
            m_model->startSession(issue, QStringLiteral("octo/app"), p, Provider::claude);
            break;
        }
        QVERIFY(m_model->pendingSession());
        const QString second = m_model->pendingSession()->id;
        QVERIFY(second != first);
        QCOMPARE(m_model->activeTerminalKey(), m_model->pendingIssueLaunchKey().value_or(second));
        QCOMPARE(m_model->setAsideLaunches().size(), 1);
        QCOMPARE(m_model->setAsideLaunches().first().id, first);

        // Its session still finds it: its terminal moves to the session's key.
        QList<QPair<QString, QString>> rekeys;
        m_model->setOnSessionIDPromoted([&](const QString& from, const QString& to) {
            rekeys.append({from, to});
        });
        m_now = kLaunch.addSecs(20);
        m_model->resolvePendingSession({session(QStringLiteral("c1"), Provider::codex, p, 500, 500)});
        QCOMPARE(rekeys, (QList<QPair<QString, QString>>{{first, QStringLiteral("codex:c1")}}));
        QVERIFY(m_model->setAsideLaunches().isEmpty());
        QCOMPARE(m_model->pendingSession()->id, second); // the new launch is still the one shown
    }

    // Two Codex launches 1.5 s apart. A session stamped before the younger launch was made is the
    // older launch's, whichever of them looks first; one stamped after the younger was made is
    // the younger's.
    void aSessionGoesToTheLaunchItsStampFits() {
        const QString p = QStringLiteral("/work/app");
        QList<QPair<QString, QString>> rekeys;
        m_model->setOnSessionIDPromoted([&](const QString& from, const QString& to) {
            rekeys.append({from, to});
        });
        m_model->startNewSessionInFolder(p, Provider::codex);
        const QString older = m_model->pendingSession()->id;
        m_now = kLaunch.addMSecs(1500);
        m_model->startNewSessionInFolder(p, Provider::codex);
        const QString younger = m_model->pendingSession()->id;

        // The younger agent ends (it may guess at once) while the older one has written nothing
        // it can claim yet: the session stamped at 1.0 s is not the younger's to take.
        const QDateTime ended = QDateTime::currentDateTimeUtc();
        QVERIFY(m_model->noteLaunchEnded(younger, ended));
        m_now = kLaunch.addSecs(4); // the older launch guesses only after 5 s
        const AgentSession early = session(QStringLiteral("c-early"), Provider::codex, p, 1000, 1000);
        m_model->resolvePendingSession({early}, ended.addMSecs(500));
        QVERIFY(rekeys.isEmpty());
        QVERIFY(!m_model->pendingSession()); // given up: it ended without a session of its own
        QCOMPARE(m_model->setAsideLaunches().size(), 1);

        // Later the older launch takes it.
        m_now = kLaunch.addSecs(8);
        m_model->resolvePendingSession({early});
        QCOMPARE(rekeys, (QList<QPair<QString, QString>>{{older, QStringLiteral("codex:c-early")}}));

        // Again, both running: the older agent's session, stamped 0.5 s before the younger launch
        // was made, appears first and goes to the older launch; the younger gets the later one.
        rekeys.clear();
        m_now = kLaunch.addSecs(100);
        m_model->startNewSessionInFolder(p, Provider::codex);
        const QString third = m_model->pendingSession()->id;
        m_now = kLaunch.addMSecs(101500);
        m_model->startNewSessionInFolder(p, Provider::codex);
        const QString fourth = m_model->pendingSession()->id;
        m_now = kLaunch.addSecs(110);
        const AgentSession thirds = session(QStringLiteral("c3"), Provider::codex, p, 101000, 109000);
        m_model->resolvePendingSession({thirds});
        QCOMPARE(rekeys, (QList<QPair<QString, QString>>{{third, QStringLiteral("codex:c3")}}));
        const AgentSession fourths = session(QStringLiteral("c4"), Provider::codex, p, 109500, 109500);
        m_model->resolvePendingSession({thirds, fourths});
        QCOMPARE(rekeys.last(), (QPair<QString, QString>{fourth, QStringLiteral("codex:c4")}));
    }

    void promotionKeepsALinkThatAlreadyHasASession() {
        GitHubIssue issue;
        issue.number = 3;
        m_model->startSession(issue, QStringLiteral("octo/app"), QStringLiteral("/p"), Provider::claude);
        auto link = *m_model->workLink(QStringLiteral("octo/app"), 3);
        link.sessionID = QStringLiteral("claude:first");
        m_store->setLink(IssueWorkLinkStore::linkKey(QStringLiteral("octo/app"), 3), link);
        m_model->promotePendingSession(
            session(m_model->pendingSession()->id, Provider::claude, QStringLiteral("/p")));
        QCOMPARE(m_model->workLink(QStringLiteral("octo/app"), 3)->sessionID, QStringLiteral("claude:first"));
        QVERIFY(!m_model->workLink(QStringLiteral("octo/app"), 3)->isSessionConfirmed);
    }

    void startSessionSetsOneLaunchKeyEverywhere() {
        QStringList lines;
        const auto previous = setDebugLineObserver([&](const QString& line) { lines << line; });
        auto restore = qScopeGuard([&] { setDebugLineObserver(previous); });
        GitHubIssue issue;
        issue.number = 12;
        issue.title = QStringLiteral("Fix login");
        m_model->startSession(issue, QStringLiteral("octo/app"), QStringLiteral("/p"), Provider::codex);
        const QString key = m_model->pendingSession()->id;
        QCOMPARE(m_model->pendingSession()->displayName, QStringLiteral("#12 Fix login"));
        QCOMPARE(m_model->primarySelectedSessionKey(), key);
        QCOMPARE(m_model->activeTerminalKey(), key);
        QCOMPARE(m_model->pendingIssueLaunchKey(), key);
        QCOMPARE(m_model->pendingIssueLinkKey(), QStringLiteral("octo/app#12"));
        const auto link = m_model->workLink(QStringLiteral("octo/app"), 12);
        QVERIFY(link);
        QVERIFY(!link->branchName);
        QCOMPARE(link->issueTitle, QStringLiteral("Fix login"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("🔵 [StartSession] No branch. Setting state: launchKey=") + key +
                               QStringLiteral(", projectPath=/p"));
        QCOMPARE(lines[1],
                 QStringLiteral("🔵 [StartSession] State set: isNewSession=true, selectedSessionID=") + key +
                     QStringLiteral(", activeTerminalKey=") + key);
    }
};

QUORVEL_TEST_GUILESS_MAIN(BoardViewModelTest)

} // namespace board_view_model_test

#include "test_board_view_model.moc"
