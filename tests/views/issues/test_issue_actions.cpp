// The issue pane's actions over the fixture data: the selected row's popover (its items close it
// first, a poll leaves it alone, it shows the linked branch's diff), copying with the window's
// banner, reminders through the window's sheet, the automatic link of the branch a working copy is
// on, and GitHub's refusals reaching the edit sheet.
#include "app/IssueWorkLinkStore.h"
#include "app/MainMenuCommands.h"
#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "github/GitHubService.h"
#include "sessions/LinkResolver.h"
#include "support/AwaitTask.h"
#include "support/TempGitRepo.h"
#include "support/TestMain.h"
#include "support/ViewFixture.h"
#include "views/common/DiffStatsLine.h"
#include "views/common/EditLabelsSheet.h"
#include "views/common/FilterBar.h"
#include "views/issues/EditIssueSheet.h"
#include "views/issues/IssueActionPopover.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssuesInspectorView.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonObject>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace issue_actions_test {

using namespace quorvel;
using namespace quorvel::test;

struct RecordedToasts : ToastTarget {
    QStringList messages;
    void showToast(const QString& message, GitToast::Style, double) override { messages << message; }
};

QString git(const QStringList& arguments, const QString& directory) {
    QString out;
    QString err;
    if (runProgram("git", arguments, directory, &out, &err) != 0)
        qWarning("git %s: %s", qPrintable(arguments.join(' ')), qPrintable(err));
    return out.trimmed();
}

QPushButton* popoverItem(IssueActionPopover* popover, const QString& title) {
    for (QPushButton* button : popover->findChildren<QPushButton*>())
        if (button->accessibleName() == title)
            return button;
    return nullptr;
}

class IssueActionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ViewFixture> m_fixture;
    std::unique_ptr<IssueWorkLinkStore> m_links;
    std::unique_ptr<QuorvelBoardViewModel> m_board;
    QString m_repo;
    Project m_project;

    GitHubService* github() { return m_fixture->coordinator().gitHubService(); }

    // Selects an issue the way a user does: a click on its row.
    void clickRow(IssuesInspectorView& view, qint64 issueId) {
        const int row = view.listModel()->indexOfIssue(issueId);
        QVERIFY(row >= 0);
        const QRect rect = view.listView()->visualRect(view.listModel()->index(row));
        QTest::mouseClick(view.listView()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    void withIssueWithBody(GitHubIssue* found) {
        for (const GitHubIssue& issue : github()->issues().value(m_repo))
            if (issue.body && !issue.body->trimmed().isEmpty()) {
                *found = issue;
                return;
            }
        QFAIL("no fixture issue with a description");
    }

private slots:
    void initTestCase() {
        m_fixture = std::make_unique<ViewFixture>();
        QVERIFY(m_fixture->start());
        MenuBarViewModel& vm = m_fixture->coordinator();
        if (const auto project = m_fixture->projectWithIssues(2)) {
            m_repo = project->repo;
            m_project.path = project->path;
        }
        QVERIFY2(!m_repo.isEmpty(), "no fixture project with issues");
        m_links = std::make_unique<IssueWorkLinkStore>(vm.preferences());
        m_board = std::make_unique<QuorvelBoardViewModel>(m_links.get());
    }

    void init() {
        m_board->setSelectedIssueID(std::nullopt);
        m_board->setIssueWorkLinks({});
    }

    void theSelectedRowsPopoverOutlivesAPollAndClosesBeforeItsItemActs() {
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        RecordedToasts toasts;
        view.setToastTarget(&toasts);
        view.setGeometry(420, 0, 340, 560);
        view.setProject(m_project);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        GitHubIssue issue;
        withIssueWithBody(&issue);

        clickRow(view, issue.id);
        QCOMPARE(m_board->selectedIssueID(), std::optional<qint64>(issue.id));
        QCOMPARE(view.actionPopoverIssueID(), std::optional<qint64>(issue.id));
        QTRY_VERIFY(view.actionPopover() && view.actionPopover()->isVisible());
        QPointer<IssueActionPopover> popover = view.actionPopover();
        // An open issue without a link: the work group, then the rest, no reminders.
        QStringList titles;
        for (QPushButton* button : popover->findChildren<QPushButton*>())
            titles << button->accessibleName();
        QCOMPARE(titles, (QStringList{"Start Session", "Start Isolated Session", "Create Branch",
                                      "Edit Issue", "Close Issue", "Copy Description", "Open on GitHub"}));
        // On the row's leading side.
        const QRect row =
            view.listView()->visualRect(view.listModel()->index(view.listModel()->indexOfIssue(issue.id)));
        const QPoint rowTopLeft = view.listView()->viewport()->mapToGlobal(row.topLeft());
        // (the offscreen platform moves a shown window by its frame margins: a few pixels)
        QVERIFY(qAbs(popover->geometry().right() + 1 - rowTopLeft.x()) <= 4);
        QVERIFY(qAbs(popover->geometry().top() - rowTopLeft.y()) <= 4);

        // A poll that brings nothing new leaves the very same popover.
        QVERIFY(awaitTask(github()->fetchAll(github()->pollingRepos())).ok());
        QCOMPARE(view.actionPopover(), popover.data());
        QVERIFY(popover->isVisible());

        QApplication::clipboard()->clear();
        QTest::mouseClick(popoverItem(popover, "Copy Description"), Qt::LeftButton);
        QVERIFY(!popover || !popover->isVisible());
        QCOMPARE(view.actionPopoverIssueID(), std::nullopt);
        QCOMPARE(m_board->selectedIssueID(), std::optional<qint64>(issue.id)); // still selected
        QCOMPARE(QApplication::clipboard()->text(), issue.body->trimmed());
        QCOMPARE(toasts.messages, QStringList{"Copied"});

        // A click on the selected row deselects it; another click selects it and opens the popover.
        clickRow(view, issue.id);
        QCOMPARE(m_board->selectedIssueID(), std::nullopt);
        QVERIFY(!view.actionPopover());
        clickRow(view, issue.id);
        QTRY_VERIFY(view.actionPopover() && view.actionPopover()->isVisible());
        // Filtered out: deselected, the popover goes.
        view.setSelectedTab(IssueTab::closed);
        QCOMPARE(m_board->selectedIssueID(), std::nullopt);
        QVERIFY(!view.actionPopover() || !view.actionPopover()->isVisible());
    }

    void aBlankDescriptionIsNotCopied() {
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        RecordedToasts toasts;
        view.setToastTarget(&toasts);
        GitHubIssue issue;
        issue.body = QStringLiteral(" \n\t\n ");
        QApplication::clipboard()->setText("kept");
        view.copyIssueDescription(issue);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
        QVERIFY(toasts.messages.isEmpty());
    }

    void remindMeAtOpensTheWindowsSheetForTheIssue() {
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        QList<ReminderTarget> asked;
        view.setReminderPresenter([&](const ReminderTarget& target) { asked << target; });
        const GitHubIssue issue = github()->issues().value(m_repo).first();
        // Without a project there is no repository to name: no sheet.
        view.remindAboutIssueAt(issue);
        QVERIFY(asked.isEmpty());
        view.setProject(m_project);
        view.remindAboutIssueAt(issue);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first(), (ReminderTarget{ReminderTarget::Issue{m_repo, issue.number, issue.title}}));
    }

    void thePopoverShowsTheLinkedBranchsDiffAgainstItsBase() {
        const GitHubIssue issue = github()->issues().value(m_repo).first();
        const QString branch = LinkResolver::branchNameForIssue(issue);
        QTemporaryDir worktree;
        git({"worktree", "add", "-q", "-b", branch, "--", worktree.path() + "/wt", "main"}, m_project.path);
        const QString wt = worktree.path() + "/wt";
        QFile file(wt + "/feature.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("one\ntwo\nthree\n");
        file.close();
        git({"add", "feature.txt"}, wt);
        git({"-c", "user.name=T", "-c", "user.email=t@example.invalid", "commit", "-q", "-m", "Feature"}, wt);

        IssueWorkLink link;
        link.repoFullName = m_repo;
        link.issueNumber = issue.number;
        link.branchName = branch;
        m_board->setIssueWorkLinks({{IssueWorkLinkStore::linkKey(m_repo, issue.number), link}});

        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.resize(340, 700);
        view.setProject(m_project);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        clickRow(view, issue.id);
        QTRY_VERIFY(view.actionPopover());
        IssueActionPopover* popover = view.actionPopover();
        QVERIFY(popover->isDiffLoading());
        QTRY_VERIFY(!popover->isDiffLoading());
        QVERIFY(popover->diffStatsLine()->isVisibleTo(popover));
        QCOMPARE(popover->diffStatsLine()->text(), QStringLiteral("+3 -0 1 file"));
        // The branch line shows the linked branch.
        bool branchShown = false;
        for (QLabel* label : popover->findChildren<QLabel*>())
            branchShown |= label->accessibleName() == branch;
        QVERIFY(branchShown);
        // A link with a branch: "Switch to Branch" in place of "Create Branch".
        QVERIFY(popoverItem(popover, "Switch to Branch"));
        QVERIFY(!popoverItem(popover, "Create Branch"));
        git({"worktree", "remove", "--force", "--", wt}, m_project.path);
    }

    void theBranchTheWorkingCopyIsOnLinksItsIssueOnce() {
        const GitHubIssue issue = github()->closedIssues().value(m_repo).isEmpty()
                                      ? github()->issues().value(m_repo).last()
                                      : github()->closedIssues().value(m_repo).first();
        const QString branch = QStringLiteral("feat/%1-from-the-terminal").arg(issue.number);
        git({"switch", "-q", "-c", branch}, m_project.path);
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.setProject(m_project);
        const QString key = IssueWorkLinkStore::linkKey(m_repo, issue.number);
        QTRY_VERIFY(m_board->issueWorkLinks().contains(key));
        const IssueWorkLink link = m_board->issueWorkLinks().value(key);
        QCOMPARE(link.branchName, std::optional<QString>(branch));
        QCOMPARE(link.issueTitle, std::optional<QString>(issue.title));
        QCOMPARE(link.sessionID, std::nullopt); // no session selected
        QVERIFY(!link.isSessionConfirmed);

        // A later run changes nothing, even when the working copy moved to another branch.
        git({"switch", "-q", "main"}, m_project.path);
        view.runAutoLinkNow();
        QTest::qWait(300);
        QCOMPARE(m_board->issueWorkLinks().value(key), link);
        QCOMPARE(m_board->issueWorkLinks().size(), 1);
        git({"branch", "-q", "-D", branch}, m_project.path);
    }

    // A link whose session the monitor does not list: the board selects the stored identifier as
    // it is (its terminal or row shows once there is one); the provider filter stays.
    void goToSessionSelectsALinkedSessionTheMonitorDoesNotList() {
        const GitHubIssue issue = github()->issues().value(m_repo).first();
        const QString stored = QStringLiteral("claude:no-such-session-42");
        IssueWorkLink link;
        link.repoFullName = m_repo;
        link.issueNumber = issue.number;
        link.sessionID = stored;
        link.createdAt = QDateTime::currentDateTimeUtc();
        m_board->setIssueWorkLinks({{IssueWorkLinkStore::linkKey(m_repo, issue.number), link}});
        const Provider provider = m_fixture->coordinator().settings()->providerFilter();
        m_board->setIsNewSession(true);
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.setProject(m_project);
        view.goToIssueSession(issue);
        QTRY_COMPARE(m_board->activeTerminalKey(), std::optional<QString>(stored));
        QCOMPARE(m_board->selectedSessionIDs(), QSet<QString>{stored});
        QCOMPARE(m_board->primarySelectedSessionKey(), std::optional<QString>(stored));
        QCOMPARE(m_board->selectedProjectPath(), std::optional<QString>(m_project.path));
        QCOMPARE(m_board->selectedWorkspacePath(), std::optional<QString>(m_project.path));
        QVERIFY(!m_board->isNewSession());
        QCOMPARE(m_fixture->coordinator().settings()->providerFilter(), provider);
    }

    void anEditToAMilestoneDeletedOnGitHubIsRefusedInTheSheet() {
        const QStringList parts = m_repo.split('/');
        const QString title = "Short-lived " + QString::number(QDateTime::currentMSecsSinceEpoch());
        const QJsonObject milestone = m_fixture->server().addMilestone(m_repo, title);
        const qint64 number = milestone["number"].toInteger();
        QVERIFY(awaitTask(github()->fetchAll(github()->pollingRepos())).ok());
        const GitHubIssue issue = github()->issues().value(m_repo).first();

        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.setProject(m_project);
        view.editIssue(issue);
        EditIssueSheet* sheet = view.editSheet();
        QVERIFY(sheet);
        // Deleted elsewhere while the sheet is open; the sheet still offers it.
        QVERIFY(awaitTask(github()->deleteMilestone(parts[0], parts[1], number)).ok());
        sheet->setMilestone(number);
        m_fixture->server().clearRequests();
        sheet->saveIssue();
        QTRY_VERIFY(!sheet->isSaving());
        QVERIFY(sheet->errorMessage());
        QVERIFY(sheet->isVisible());
        const auto patches = m_fixture->server().requestsTo(
            "PATCH", "/repos/" + m_repo.toUtf8() + "/issues/" + QByteArray::number(issue.number));
        QCOMPARE(patches.size(), 1);
        QCOMPARE(patches.first().json().value("milestone").toInteger(), number);
        sheet->close();
    }

    void deletedLabelsAndMilestonesLeaveTheirIssues() {
        const QStringList parts = m_repo.split('/');
        const QString suffix = QString::number(QDateTime::currentMSecsSinceEpoch());
        m_fixture->server().addLabel(m_repo, "doomed " + suffix, "d73a4a");
        const QJsonObject milestone = m_fixture->server().addMilestone(m_repo, "Doomed " + suffix);
        QVERIFY(awaitTask(github()->fetchAll(github()->pollingRepos())).ok());
        const GitHubIssue issue = github()->issues().value(m_repo).first();
        const auto updated = awaitTask(github()->updateIssue(parts[0], parts[1], issue.number, std::nullopt,
                                                             std::nullopt, QStringList{"doomed " + suffix},
                                                             milestone["number"].toInteger(), false));
        QVERIFY2(updated.ok(), qPrintable(updated.errorText()));

        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.setProject(m_project);
        const auto shown = [&]() -> GitHubIssue {
            const int row = view.listModel()->indexOfIssue(issue.id);
            return row >= 0 ? view.listModel()->rows().at(row).issue : GitHubIssue();
        };
        QCOMPARE(shown().labels.size(), 1);
        QVERIFY(shown().milestone);

        QVERIFY(awaitTask(github()->deleteLabel(parts[0], parts[1], "doomed " + suffix)).ok());
        QVERIFY(
            awaitTask(github()->deleteMilestone(parts[0], parts[1], milestone["number"].toInteger())).ok());
        QVERIFY(awaitTask(github()->fetchAll(github()->pollingRepos())).ok());
        QVERIFY(shown().labels.isEmpty());
        QVERIFY(!shown().milestone);
    }

    void aMenuTokenMakesAChipAndNarrowsTheList() {
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.setProject(m_project);
        view.show();
        QAction* bug = nullptr;
        for (QAction* action : view.filterBar()->filterMenu()->actions())
            if (action->text() == "Label: bug")
                bug = action;
        QVERIFY(bug);
        bug->trigger();
        QWidget* chip = nullptr;
        for (QWidget* w : view.filterBar()->findChildren<QWidget*>())
            if (w->accessibleName() == "LABEL bug")
                chip = w;
        QVERIFY(chip && chip->isVisibleTo(view.filterBar()));
        QVERIFY(view.listModel()->rowCount() > 0);
        for (const IssueRow& row : view.listModel()->rows()) {
            bool carries = false;
            for (const auto& label : row.issue.labels)
                carries |= label.name == "bug";
            QVERIFY(carries);
        }
        // Recent, and stored.
        QCOMPARE(view.recentFilterTokens().first(), (IssueFilterToken{IssueFilterToken::Kind::label, "bug"}));
    }

    void anEditSendsOnlyWhatChangedAndAClearedDescriptionAsEmpty() {
        GitHubIssue issue;
        withIssueWithBody(&issue);
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.setProject(m_project);
        view.editIssue(issue);
        EditIssueSheet* sheet = view.editSheet();
        QVERIFY(sheet);
        sheet->bodyField()->clear();
        m_fixture->server().clearRequests();
        sheet->saveIssue();
        const QByteArray path = "/repos/" + m_repo.toUtf8() + "/issues/" + QByteArray::number(issue.number);
        QTRY_COMPARE(m_fixture->server().requestsTo("PATCH", path).size(), 1);
        const QJsonObject sent = m_fixture->server().requestsTo("PATCH", path).first().json();
        QCOMPARE(sent.keys(), QStringList{"body"});
        QCOMPARE(sent.value("body"), QJsonValue(""));
        QTRY_VERIFY(!view.editSheet());
        // Put the description back for the cases after this one.
        const QStringList parts = m_repo.split('/');
        QVERIFY(awaitTask(github()->updateIssue(parts[0], parts[1], issue.number, std::nullopt, issue.body,
                                                std::nullopt, std::nullopt, false))
                    .ok());
    }

    // Last: it closes and reopens an issue.
    void oneCloseOrReopenRunsAtATime() {
        const QList<GitHubIssue> open = github()->issues().value(m_repo);
        QVERIFY(open.size() >= 2);
        IssuesInspectorView view(&m_fixture->coordinator(), m_board.get());
        view.setProject(m_project);
        const QByteArray issuesPath = "/repos/" + m_repo.toUtf8() + "/issues/*";
        m_fixture->server().clearRequests();
        m_fixture->server().holdReplies("PATCH", issuesPath);
        view.closeIssue(open.at(0));
        QVERIFY(view.isClosingIssue());
        QTRY_COMPARE(m_fixture->server().heldCount(), 1);
        view.closeIssue(open.at(1)); // ignored while the first runs
        view.reopenIssue(open.at(1));
        QTest::qWait(200);
        int patches = 0;
        for (const auto& request : m_fixture->server().requests())
            patches += request.method == "PATCH";
        QCOMPARE(patches, 1);
        m_fixture->server().releaseHeld();
        QTRY_VERIFY(!view.isClosingIssue());
        QTRY_VERIFY(view.listModel()->indexOfIssue(open.at(0).id) < 0); // gone from the open tab
        view.setSelectedTab(IssueTab::closed);
        QVERIFY(view.listModel()->indexOfIssue(open.at(0).id) >= 0);
        // Reopened, as it was.
        view.reopenIssue(open.at(0));
        QTRY_VERIFY(!view.isClosingIssue());
        QTRY_VERIFY(view.listModel()->indexOfIssue(open.at(0).id) < 0);
    }
};

QUORVEL_TEST_MAIN(IssueActionsTest)

} // namespace issue_actions_test

#include "test_issue_actions.moc"
