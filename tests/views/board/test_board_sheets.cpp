// The board window's sheets and alerts on a real coordinator: the new-worktree sheet launching a
// real agent, issue creation against the GitHub test server, the git alerts and sheet banners,
// reminders scheduled through the notification centre, and the "No Projects" face's folder chooser.
#include "BoardFixture.h"
#include "support/TestMain.h"

#include "calendar/RemindersService.h"
#include "github/GitHubAuthService.h"
#include "github/GitHubError.h"
#include "github/GitHubService.h"
#include "sessions/NotificationCenter.h"
#include "sessions/NotificationRequest.h"
#include "support/AwaitTask.h"
#include "support/GitHubTestServer.h"
#include "system/Preferences.h"
#include "terminal/EmbeddedTerminalView.h"
#include "views/board/NewWorktreeSheet.h"
#include "views/board/SessionPane.h"
#include "views/common/EmptyState.h"
#include "views/common/ReminderSheet.h"
#include "views/common/Sheet.h"
#include "views/git/GitActionsState.h"

#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace board_sheets_test {

using namespace quorvel;
using namespace quorvel::test;

QAbstractButton* buttonTitled(QWidget* parent, const QString& text) {
    for (QAbstractButton* button : parent->findChildren<QAbstractButton*>())
        if (button->text() == text || button->accessibleName() == text)
            return button;
    return nullptr;
}

QStringList buttonTexts(QMessageBox* box) {
    QStringList texts;
    for (QAbstractButton* button : box->buttons())
        texts << button->text();
    return texts;
}

class BoardSheetsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_bin;

private slots:
    void initTestCase() { installFakeAgent(m_bin); }

    void theNewWorktreeSheetKeepsItsNameAndLaunches() {
        BoardFixture f;
        BoardWindow* board = f.openBoard();
        QVERIFY(board);
        QuorvelBoardViewModel* vm = board->boardViewModel();
        vm->setNewWorktreeProjectPath(f.repo->path());
        vm->setShowNewWorktreeSheet(true);
        QVERIFY(!board->newWorktreeSheet()); // worktrees are not offered
        f.coordinator->settings()->setShowExperimentalWorktrees(true);
        QTRY_VERIFY(board->newWorktreeSheet() && board->newWorktreeSheet()->isVisible());

        NewWorktreeSheet* sheet = board->newWorktreeSheet();
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->width(), 320);
        QVERIFY(buttonTitled(sheet, "Cancel"));
        QAbstractButton* create = buttonTitled(sheet, "Create");
        QVERIFY(create && !create->isEnabled());
        QCOMPARE(sheet->nameField()->placeholderText(), QStringLiteral("Worktree name (e.g. feature-auth)"));
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        QVERIFY(sheet->isVisible()); // Return does nothing while Create is off
        QTest::keyClicks(sheet->nameField(), "  ");
        QVERIFY(create->isEnabled()); // blanks are a name

        // Closed another way, the name stays for next time; Cancel clears it.
        QPointer<NewWorktreeSheet> closed(sheet);
        sheet->close();
        QTRY_VERIFY(!vm->showNewWorktreeSheet());
        QCOMPARE(vm->newWorktreeName(), QStringLiteral("  "));
        vm->setShowNewWorktreeSheet(true);
        QTRY_VERIFY(!closed);
        QTRY_VERIFY(board->newWorktreeSheet());
        sheet = board->newWorktreeSheet();
        QCOMPARE(sheet->nameField()->text(), QStringLiteral("  "));
        buttonTitled(sheet, "Cancel")->click();
        QTRY_VERIFY(!board->newWorktreeSheet());
        QCOMPARE(vm->newWorktreeName(), QString());
        QVERIFY(!vm->showNewWorktreeSheet());

        // Without its project "Create" does nothing; with it, a worktree session starts.
        vm->setNewWorktreeProjectPath(std::nullopt);
        vm->setShowNewWorktreeSheet(true);
        QTRY_VERIFY(board->newWorktreeSheet());
        sheet = board->newWorktreeSheet();
        QTest::keyClicks(sheet->nameField(), "feat-login");
        buttonTitled(sheet, "Create")->click();
        QVERIFY(sheet->isVisible());
        QVERIFY(!vm->pendingSession());
        vm->setNewWorktreeProjectPath(f.repo->path());
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        QVERIFY(vm->pendingSession());
        QCOMPARE(vm->pendingSession()->displayName, QStringLiteral("Worktree: feat-login"));
        QTRY_VERIFY(!board->newWorktreeSheet());
        QCOMPARE(vm->newWorktreeName(), QString());
        QTRY_COMPARE(f.agentRuns().size(), 1);
        QVERIFY2(f.agentRuns().first().contains("-w feat-login --session-id " + vm->pendingSession()->id),
                 qPrintable(f.agentRuns().first()));
    }

    void anIssueIsCreatedOnGitHubAndJoinsThePlan() {
        BoardFixture f;
        GitHubTestServer server;
        server.acceptToken("ghp_board");
        server.addRepository("octo/app");
        server.addLabel("octo/app", "bug");
        server.addMilestone("octo/app", "v1");
        const GitHubEndpoints endpoints{server.url(), server.url()};
        f.coordinator->gitHubAuthService()->setEndpoints(endpoints);
        f.coordinator->gitHubAuthService()->setCachedPAT("ghp_board");
        f.coordinator->gitHubService()->setEndpoints(endpoints);
        BoardWindow* board = f.openBoard();
        QVERIFY(board);
        QList<QPair<qint64, QString>> planned;
        BoardPlanCallbacks plan;
        plan.addIssue = [&](const GitHubIssue& issue, const QString& repo) {
            planned.append({issue.number, repo});
        };
        board->setPlanCallbacks(plan);

        const CreateIssueSheetInputs inputs = board->createIssueSheetInputs();
        const auto saved = awaitTask(inputs.onSave(
            NewIssueRequest{QString("octo/app"), "Login fails", "Steps…", QStringList{"bug"}, qint64(1)}));
        QVERIFY2(saved.ok(), qPrintable(saved.errorText()));
        const auto posts = server.requestsTo("POST", "/repos/octo/app/issues");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().json().value("title").toString(), QStringLiteral("Login fails"));
        QCOMPARE(posts.first().json().value("body").toString(), QStringLiteral("Steps…"));
        QCOMPARE(posts.first().json().value("labels").toArray(), QJsonArray{"bug"});
        QCOMPARE(posts.first().json().value("milestone").toInt(), 1);
        QCOMPARE(planned.size(), 1); // in the sessions detail too
        QCOMPARE(planned.first().second, QStringLiteral("octo/app"));

        // A name that is not "owner/name" fails in the sheet with a reason, sending nothing.
        server.clearRequests();
        for (const std::optional<QString>& name :
             {std::optional<QString>(), std::optional<QString>("app"), std::optional<QString>("octo/app/x"),
              std::optional<QString>("/octo/")}) {
            const auto refused = awaitTask(inputs.onSave(NewIssueRequest{name, "T", "", {}, std::nullopt}));
            const auto error = refused.errorAs<GitHubClientError>();
            QVERIFY2(error, qPrintable(name.value_or("(none)")));
            QCOMPARE(error->description(),
                     QStringLiteral("This project isn't linked to a GitHub repository yet."));
        }
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(planned.size(), 1);

        // GitHub's refusal reaches the sheet unchanged; nothing is planned.
        server.overrideReply("POST", "/repos/octo/app/issues",
                             CannedReply::json(422, QJsonObject{{"message", "Validation Failed"}}), 1);
        const auto failed =
            awaitTask(inputs.onSave(NewIssueRequest{QString("octo/app"), "T", "", {}, std::nullopt}));
        QVERIFY(failed.errorAs<GitHubClientError>());
        QCOMPARE(planned.size(), 1);
    }

    void theCreateIssueSheetComesFromItsSlotAndLowersItsFlag() {
        BoardFixture f;
        BoardWindow* board = f.openBoard();
        QVERIFY(board);
        board->setBoardMode(BoardMode::plan);
        // No sheet to show yet: the request is not left standing.
        board->focusedValues().createIssueAction();
        QVERIFY(!board->showCreateIssueSheet());

        CreateIssueSheetInputs given;
        board->setCreateIssueSheetFactory(
            [&](QWidget* parent, const CreateIssueSheetInputs& inputs) -> QDialog* {
                given = inputs;
                auto* sheet = new Sheet(parent, "Create Issue");
                sheet->addCancelButton();
                return sheet;
            });
        QAction* addIssue = nullptr;
        for (QAction* action : board->findChildren<QAction*>())
            if (action->text() == "Add Issue")
                addIssue = action;
        QVERIFY(addIssue && addIssue->isVisible());
        addIssue->trigger();
        QVERIFY(board->showCreateIssueSheet());
        QTRY_VERIFY(board->createIssueSheet() && board->createIssueSheet()->isVisible());
        QVERIFY(given.availableRepos.isEmpty()); // no project is linked to a repository
        QVERIFY(given.labelsForRepo("octo/app").isEmpty());
        QDialog* sheet = board->createIssueSheet();
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!board->showCreateIssueSheet());
        QTRY_VERIFY(!board->createIssueSheet());
    }

    void theMenuCommandsComeBackWhenASheetCloses() {
        BoardFixture f;
        BoardWindow* board = f.openBoard();
        QVERIFY(board);
        board->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(board));
        QMenu* file = board->menuBar()->actions().constFirst()->menu();
        QAction* newItem = nullptr;
        for (QAction* action : file->actions())
            if (action->text() == QStringLiteral("New…"))
                newItem = action;
        QVERIFY(newItem);
        QVERIFY(newItem->isEnabled());

        board->setCreateIssueSheetFactory([](QWidget* parent, const CreateIssueSheetInputs&) -> QDialog* {
            auto* sheet = new Sheet(parent, "Create Issue");
            sheet->addCancelButton();
            return sheet;
        });
        board->setShowCreateIssueSheet(true);
        QTRY_VERIFY(board->createIssueSheet() && board->createIssueSheet()->isVisible());
        QDialog* sheet = board->createIssueSheet();
        sheet->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), sheet);
        QVERIFY(!newItem->isEnabled()); // the sheet has the focus

        // Closed, the sheet leaves no window active (no window manager hands the focus back): the
        // File menu offers the board's commands all the same.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!board->createIssueSheet());
        file->popup(board->mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(file->isVisible());
        QVERIFY(newItem->isEnabled());
        file->close();
    }

    void gitAlertsAndSheetBanners() {
        BoardFixture f;
        // The git client is a program that notes the folder it was asked to open.
        QTemporaryDir tools;
        const QString gitTool = tools.filePath("gitk");
        QFile script(gitTool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/opened\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        f.coordinator->settings()->setGitToolPath(gitTool);
        BoardWindow* board = f.openBoard();
        QVERIFY(board);
        GitActionsState* git = board->gitActionsState();

        git->presentError("fatal: not a git repository");
        QTRY_VERIFY(board->errorAlert());
        QCOMPARE(board->errorAlert()->windowTitle(), QStringLiteral("Error"));
        QCOMPARE(board->errorAlert()->informativeText(), QStringLiteral("fatal: not a git repository"));
        QCOMPARE(buttonTexts(board->errorAlert()), QStringList{"OK"});
        board->errorAlert()->buttons().first()->click();
        QTRY_VERIFY(!git->showError());
        git->setErrorMessage(std::nullopt);
        git->setShowError(true);
        QTRY_VERIFY(board->errorAlert());
        QCOMPARE(board->errorAlert()->informativeText(), QString()); // no message
        board->errorAlert()->buttons().first()->click();
        QTRY_VERIFY(!git->showError());

        // Without an active project the git client cannot be opened.
        git->setDetectedDefaultBranch("develop");
        git->setShowMergeConflictAlert(true);
        QTRY_VERIFY(board->mergeConflictAlert());
        QMessageBox* conflict = board->mergeConflictAlert();
        QCOMPARE(conflict->windowTitle(), QStringLiteral("Merge Conflict"));
        QCOMPARE(
            conflict->informativeText(),
            QStringLiteral("Conflicts were found when merging develop. Resolve them in your git client, then "
                           "commit the result."));
        QCOMPARE(buttonTexts(conflict), (QStringList{"Open in gitk", "Dismiss"}));
        QVERIFY(!buttonTitled(conflict, "Open in gitk")->isEnabled());
        buttonTitled(conflict, "Dismiss")->click();
        QTRY_VERIFY(!git->showMergeConflictAlert());
        board->boardViewModel()->selectSession(f.session(kFirstSession), true);
        QCoreApplication::processEvents();
        git->setShowMergeConflictAlert(true);
        QTRY_VERIFY(board->mergeConflictAlert());
        QAbstractButton* open = buttonTitled(board->mergeConflictAlert(), "Open in gitk");
        QVERIFY(open->isEnabled());
        open->click();
        QTRY_VERIFY(QFile::exists(tools.filePath("opened")));
        QFile opened(tools.filePath("opened"));
        QVERIFY(opened.open(QIODevice::ReadOnly));
        QCOMPARE(opened.readAll().trimmed(), f.repo->path().toUtf8());
        QTRY_VERIFY(!git->showMergeConflictAlert());

        // A sheet's banner comes once the sheet has gone, and only after success.
        QStringList directories;
        board->setGitSheetFactory([&](GitSheetKind, QWidget* parent, const QString& directory) -> QDialog* {
            directories << directory;
            auto* sheet = new Sheet(parent, "Git");
            sheet->addCancelButton();
            return sheet;
        });
        git->setShowCommitSheet(true);
        QTRY_VERIFY(board->gitSheet(GitSheetKind::commitAndPush));
        QCOMPARE(directories, QStringList{f.repo->path()});
        git->setCommitSheetSucceeded(true);
        QVERIFY(!git->currentToast()); // not while the sheet is up
        board->gitSheet(GitSheetKind::commitAndPush)->close();
        QTRY_VERIFY(!git->showCommitSheet());
        QVERIFY(git->currentToast());
        QCOMPARE(git->currentToast()->message, QStringLiteral("Committed & pushed"));
        QVERIFY(!git->commitSheetSucceeded());

        git->setShowMergeSheet(true);
        QTRY_VERIFY(board->gitSheet(GitSheetKind::mergeDefaultBranch));
        git->setMergeSheetSucceeded(true);
        board->gitSheet(GitSheetKind::mergeDefaultBranch)->close();
        QTRY_VERIFY(!git->showMergeSheet());
        QCOMPARE(git->currentToast()->message, QStringLiteral("Merged develop"));

        const QUuid lastToast = git->currentToast()->id;
        git->setShowCreatePRSheet(true);
        QTRY_VERIFY(board->gitSheet(GitSheetKind::createPullRequest));
        board->gitSheet(GitSheetKind::createPullRequest)->close(); // closed without creating anything
        QTRY_VERIFY(!git->showCreatePRSheet());
        QVERIFY(!git->currentToast() || git->currentToast()->id == lastToast);
    }

    void remindersAreScheduledAndOneSheetIsUpAtATime() {
        BoardFixture f;
        BoardWindow* board = f.openBoard();
        QVERIFY(board);
        const int notificationsBefore = f.coordinator->notificationCenter()->pendingRequests().size();
        ReminderTarget first{ReminderTarget::Session{"s-1", "Fix login", "APP", QString("main"), "/p/app"}};
        ReminderTarget second{ReminderTarget::Issue{"octo/app", 12, "Crash on start"}};

        // Asked for from the popover: the board takes the request and shows the sheet.
        f.coordinator->setPendingReminderTarget(first);
        QVERIFY(!f.coordinator->pendingReminderTarget());
        QTRY_VERIFY(board->reminderSheet() && board->reminderSheet()->isVisible());
        auto* sheet = qobject_cast<ReminderSheet*>(board->reminderSheet());
        QVERIFY(sheet);
        QCOMPARE(sheet->target(), first);
        QVERIFY(qAbs(sheet->reminderDate().secsTo(QDateTime::currentDateTime().addSecs(3600))) < 120);
        QPointer<QDialog> firstSheet = sheet;
        f.coordinator->setPendingReminderTarget(second); // replaces the sheet on screen
        QTRY_VERIFY(!firstSheet);
        sheet = qobject_cast<ReminderSheet*>(board->reminderSheet());
        QVERIFY(sheet);
        QCOMPARE(sheet->target(), second);
        QCOMPARE(board->reminderTarget(), std::optional<ReminderTarget>(second));

        auto* when = sheet->findChild<QDateTimeEdit*>();
        QVERIFY(when);
        const QDateTime chosen(QDate::currentDate().addDays(2), QTime(10, 30, 45));
        when->setDateTime(chosen);
        buttonTitled(sheet, "Set Reminder")->click();
        QTRY_VERIFY(!board->reminderSheet());
        QVERIFY(!board->reminderTarget());
        QTRY_COMPARE(f.coordinator->notificationCenter()->pendingRequests().size(), notificationsBefore + 1);
        const NotificationRequest request = f.coordinator->notificationCenter()->pendingRequests().last();
        QVERIFY(request.identifier.startsWith("reminder-issue-octo/app-12-"));
        QCOMPARE(request.fireDate->toLocalTime().time(), QTime(10, 30)); // to the minute
        QCOMPARE(request.content.body, QStringLiteral("Crash on start"));
        QVERIFY(f.calendarStore->added.isEmpty()); // syncing is off

        // With syncing on, the task list gets it too; a refusal is shown, not dropped.
        f.coordinator->reminders()->setRemindersService(
            new RemindersService(f.calendarStore, f.coordinator.get()));
        f.coordinator->preferences()->setValue("syncToAppleReminders", true);
        board->setReminderTarget(first);
        QTRY_VERIFY(board->reminderSheet());
        buttonTitled(board->reminderSheet(), "Set Reminder")->click();
        QTRY_COMPARE(f.calendarStore->added.size(), 1);
        QCOMPARE(f.calendarStore->added.first().second.title, QStringLiteral("Fix login"));
        QVERIFY(!board->reminderErrorAlert());

        f.calendarStore->failNextAdd = CalendarError{"the task list is read-only"};
        board->setReminderTarget(second);
        QTRY_VERIFY(board->reminderSheet());
        buttonTitled(board->reminderSheet(), "Set Reminder")->click();
        QTRY_VERIFY(board->reminderErrorAlert());
        QVERIFY(board->reminderErrorAlert()->informativeText().contains("the task list is read-only"));
        QCOMPARE(f.coordinator->notificationCenter()->pendingRequests().size(), notificationsBefore + 3);
        f.coordinator->preferences()->setValue("syncToAppleReminders", false);
    }

    void noProjectsOpensAFolderWithoutBlocking() {
        BoardFixture f(false);
        BoardWindow* board = f.openBoard();
        QVERIFY(board);
        SessionPane* pane = board->sessionPane();
        QCOMPARE(pane->currentWidget(), pane->noProjects());
        QCOMPARE(pane->noProjects()->title(), QStringLiteral("No Projects"));
        QCOMPARE(pane->noProjects()->description(),
                 QStringLiteral("Open a directory to start your first Claude Code session."));
        QAbstractButton* open = buttonTitled(pane->noProjects(), "Open Directory...");
        QVERIFY(open);

        // Cancelled: nothing changes.
        open->click();
        QPointer<QFileDialog> dialog = board->directoryDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(),
                 QStringLiteral("Choose a directory to start a new Claude Code session in."));
        dialog->reject();
        QTRY_VERIFY(!dialog);
        QVERIFY(!board->boardViewModel()->pendingSession());
        QVERIFY(board->boardViewModel()->selectedSessionIDs().isEmpty());

        // Chosen: a new session in that folder, started in its own terminal.
        QTemporaryDir folder;
        open->click();
        dialog = board->directoryDialog();
        dialog->setDirectory(QFileInfo(folder.path()).path());
        dialog->selectFile(QFileInfo(folder.path()).fileName());
        static_cast<QDialog*>(dialog.data())->accept();
        QVERIFY(board->boardViewModel()->pendingSession());
        QCOMPARE(board->boardViewModel()->pendingSession()->projectPath, folder.path());
        QCOMPARE(board->boardViewModel()->selectedProjectPath(), std::optional<QString>(folder.path()));
        QTRY_COMPARE(pane->currentWidget(), pane->launchHost());
        QTRY_COMPARE(f.agentRuns().size(), 1);
        // The folder is not monitored yet: "New…" asks for a folder again.
        board->boardViewModel()->selectSession(std::nullopt, false);
        board->boardViewModel()->setSelectedProjectPath(folder.path());
        board->focusedValues().newSessionAction();
        QVERIFY(board->directoryDialog());
        board->directoryDialog()->reject();
    }
};

QUORVEL_TEST_MAIN(BoardSheetsTest)

} // namespace board_sheets_test

#include "test_board_sheets.moc"
