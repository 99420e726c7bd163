#include "views/board/BoardWindow.h"

#include "app/MenuBarViewModel.h"
#include "github/GitHubError.h"
#include "github/GitHubService.h"
#include "sessions/SessionMonitor.h"
#include "system/StartTask.h"
#include "views/board/NewWorktreeSheet.h"
#include "views/common/Alert.h"
#include "views/common/ReminderSheet.h"
#include "views/git/GitActionsState.h"

namespace quorvel {

namespace {

constexpr auto kRunFailedSuffix = "\n\nIf this keeps happening, please reach out to the developer.";
constexpr double kSuccessToastSeconds = 2.5;

} // namespace

// ---- issues ----

CreateIssueSheetInputs BoardWindow::createIssueSheetInputs() {
    CreateIssueSheetInputs inputs;
    QPointer<MenuBarViewModel> coordinator(m_coordinator);
    inputs.availableRepos =
        newIssueRepoChoices(m_coordinator->sessionMonitor()->projects(), [coordinator](const QString& path) {
            return coordinator->linker()->repoFullName(path);
        });
    inputs.labelsForRepo = [coordinator](const QString& repo) {
        return coordinator ? coordinator->gitHubService()->repoLabels().value(repo)
                           : QList<GitHubIssue::Label>();
    };
    inputs.milestonesForRepo = [coordinator](const QString& repo) {
        return coordinator ? coordinator->gitHubService()->repoMilestones().value(repo)
                           : QList<GitHubIssue::Milestone>();
    };
    QPointer<BoardWindow> self(this);
    inputs.onSave = [self](NewIssueRequest request) -> QCoro::Task<void> {
        return saveNewIssueIn(self, std::move(request));
    };
    return inputs;
}

QCoro::Task<void> BoardWindow::saveNewIssueIn(QPointer<BoardWindow> window, NewIssueRequest request) {
    if (!window)
        throw GitHubClientError(QStringLiteral("The board window has closed."));
    co_await window->saveNewIssue(std::move(request));
}

QCoro::Task<void> BoardWindow::saveNewIssue(NewIssueRequest request) {
    QPointer<BoardWindow> self(this);
    GitHubService* github = m_coordinator->gitHubService();
    const QString repo = request.repoFullName.value_or(QString());
    const GitHubIssue issue = co_await quorvel::saveNewIssue(github, std::move(request));
    // Whichever detail the window shows, the new issue joins today's plan.
    if (self && self->m_plan.addIssue)
        self->m_plan.addIssue(issue, repo);
}

// ---- reminders ----

void BoardWindow::saveReminder(const ReminderTarget& target, const QDateTime& date,
                               const std::optional<QString>& note) {
    startTask(this, "save a reminder", saveReminderTask(target, date, note));
}

QCoro::Task<void> BoardWindow::saveReminderTask(ReminderTarget target, QDateTime date,
                                                std::optional<QString> note) {
    QPointer<BoardWindow> self(this);
    const std::optional<QString> failure =
        co_await m_coordinator->reminders()->saveReminder(target, date, note);
    if (self && failure)
        self->presentReminderError(*failure);
}

void BoardWindow::presentReminderError(const QString& message) {
    if (m_reminderErrorAlert) {
        m_reminderErrorAlert->setInformativeText(message);
        return;
    }
    QPointer<BoardWindow> self(this);
    AlertSpec spec;
    spec.title = QStringLiteral("Error");
    spec.message = message;
    spec.buttons = {AlertButton{QStringLiteral("OK"), AlertButton::Role::cancel, {}}};
    spec.onClosed = [self] {
        if (self)
            self->m_reminderErrorAlert = nullptr;
    };
    m_reminderErrorAlert = showAlert(this, spec);
}

// ---- sheets and alerts ----

void BoardWindow::presentWorktreeSheet() {
    const bool wanted =
        m_boardViewModel->showNewWorktreeSheet() && m_coordinator->settings()->showExperimentalWorktrees();
    if (wanted && !m_worktreeSheet) {
        auto* sheet = new NewWorktreeSheet(m_boardViewModel, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        connect(sheet, &QDialog::finished, this, [this] {
            m_worktreeSheet = nullptr;
            m_boardViewModel->setShowNewWorktreeSheet(false);
        });
        m_worktreeSheet = sheet;
        sheet->present();
    } else if (!wanted && m_worktreeSheet) {
        m_worktreeSheet->dismiss();
    }
}

void BoardWindow::presentReminderSheet() {
    // One sheet per window: a new target replaces the one on screen.
    if (QPointer<QDialog> previous = m_reminderSheet) {
        m_reminderSheet = nullptr;
        previous->disconnect(this);
        previous->close();
    }
    if (!m_reminderTarget)
        return;
    const ReminderTarget target = *m_reminderTarget;
    QPointer<BoardWindow> self(this);
    auto* sheet = new ReminderSheet(
        target,
        [self, target](const QDateTime& date, const std::optional<QString>& note) {
            if (self)
                self->saveReminder(target, date, note);
        },
        QDateTime::currentDateTime().addSecs(3600), QString(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_reminderSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_reminderSheet == sheet) {
            m_reminderSheet = nullptr;
            setReminderTarget(std::nullopt);
        }
    });
    sheet->present();
}

void BoardWindow::presentCreateIssueSheet() {
    if (!m_showCreateIssueSheet) {
        if (m_createIssueSheet)
            m_createIssueSheet->close();
        return;
    }
    if (m_createIssueSheet)
        return;
    if (!m_createIssueSheetFactory) {
        setShowCreateIssueSheet(false);
        return;
    }
    QDialog* sheet = m_createIssueSheetFactory(this, createIssueSheetInputs());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_createIssueSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this] {
        m_createIssueSheet = nullptr;
        setShowCreateIssueSheet(false);
    });
    sheet->open();
}

void BoardWindow::presentGitSheet(GitSheetKind kind) {
    GitActionsState* state = m_gitActionsState;
    struct Binding {
        bool (GitActionsState::*shown)() const;
        void (GitActionsState::*setShown)(bool);
        bool (GitActionsState::*succeeded)() const;
        void (GitActionsState::*setSucceeded)(bool);
    };
    static const Binding bindings[] = {
        {&GitActionsState::showCommitSheet, &GitActionsState::setShowCommitSheet,
         &GitActionsState::commitSheetSucceeded, &GitActionsState::setCommitSheetSucceeded},
        {&GitActionsState::showMergeSheet, &GitActionsState::setShowMergeSheet,
         &GitActionsState::mergeSheetSucceeded, &GitActionsState::setMergeSheetSucceeded},
        {&GitActionsState::showCreatePRSheet, &GitActionsState::setShowCreatePRSheet,
         &GitActionsState::createPRSheetSucceeded, &GitActionsState::setCreatePRSheetSucceeded},
    };
    const Binding binding = bindings[int(kind)];
    QPointer<QDialog>& sheet = m_gitSheets[int(kind)];
    const bool wanted = (state->*binding.shown)();
    if (!wanted) {
        if (sheet)
            sheet->close();
        return;
    }
    if (sheet)
        return;
    if (!m_gitSheetFactory) {
        (state->*binding.setShown)(false);
        return;
    }
    QDialog* dialog = m_gitSheetFactory(kind, this, selection().gitWorkingDirectory());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    sheet = dialog;
    connect(dialog, &QDialog::finished, this, [this, state, binding, kind] {
        m_gitSheets[int(kind)] = nullptr;
        (state->*binding.setShown)(false);
        // The banner comes once the sheet has gone, never while it is up.
        if (!(state->*binding.succeeded)())
            return;
        (state->*binding.setSucceeded)(false);
        const QString message = kind == GitSheetKind::commitAndPush ? QStringLiteral("Committed & pushed")
                                : kind == GitSheetKind::mergeDefaultBranch
                                    ? QStringLiteral("Merged ") + state->detectedDefaultBranch()
                                    : QStringLiteral("Pull request created");
        state->showToast(message, GitToast::Style::success, kSuccessToastSeconds);
    });
    dialog->open();
}

void BoardWindow::presentRunFailed() {
    const std::optional<QString> error = m_coordinator->launcher()->runError();
    if (!error) {
        if (m_runFailedAlert)
            m_runFailedAlert->close();
        return;
    }
    const QString message = *error + QString::fromLatin1(kRunFailedSuffix);
    if (m_runFailedAlert) {
        m_runFailedAlert->setInformativeText(message);
        return;
    }
    QPointer<MenuBarViewModel> coordinator(m_coordinator);
    auto clear = [coordinator] {
        if (coordinator)
            coordinator->launcher()->setRunError(std::nullopt);
    };
    AlertSpec spec;
    spec.title = QStringLiteral("Run Failed");
    spec.message = message;
    spec.buttons = {AlertButton{QStringLiteral("OK"), AlertButton::Role::cancel, clear}};
    QPointer<BoardWindow> self(this);
    spec.onClosed = [self, clear] {
        if (self)
            self->m_runFailedAlert = nullptr;
        clear();
    };
    m_runFailedAlert = showAlert(this, spec);
}

void BoardWindow::presentError() {
    GitActionsState* state = m_gitActionsState;
    if (!state->showError()) {
        if (m_errorAlert)
            m_errorAlert->close();
        return;
    }
    if (m_errorAlert) {
        // A further failure while the alert is up: it shows the newest message.
        m_errorAlert->setInformativeText(state->errorMessage().value_or(QString()));
        return;
    }
    QPointer<GitActionsState> guard(state);
    AlertSpec spec;
    spec.title = QStringLiteral("Error");
    spec.message = state->errorMessage().value_or(QString());
    spec.buttons = {AlertButton{QStringLiteral("OK"), AlertButton::Role::cancel, {}}};
    QPointer<BoardWindow> self(this);
    spec.onClosed = [guard, self] {
        if (self)
            self->m_errorAlert = nullptr;
        if (guard)
            guard->setShowError(false);
    };
    m_errorAlert = showAlert(this, spec);
}

void BoardWindow::presentMergeConflict() {
    GitActionsState* state = m_gitActionsState;
    if (!state->showMergeConflictAlert()) {
        if (m_mergeConflictAlert)
            m_mergeConflictAlert->close();
        return;
    }
    if (m_mergeConflictAlert)
        return;
    const std::optional<Project> project = selection().activeProject();
    QPointer<MenuBarViewModel> coordinator(m_coordinator);
    QPointer<GitActionsState> guard(state);
    AlertSpec spec;
    spec.title = QStringLiteral("Merge Conflict");
    spec.message = QStringLiteral("Conflicts were found when merging ") + state->detectedDefaultBranch() +
                   QStringLiteral(". Resolve them in your git client, then commit the result.");
    AlertButton open;
    open.text = QStringLiteral("Open in ") + m_coordinator->settings()->gitToolName();
    open.enabled = project.has_value();
    const QString path = project ? project->path : QString();
    open.action = [coordinator, path] {
        if (coordinator && !path.isEmpty())
            coordinator->launcher()->openInGitTool(path);
    };
    spec.buttons = {open, AlertButton{QStringLiteral("Dismiss"), AlertButton::Role::cancel, {}}};
    QPointer<BoardWindow> self(this);
    spec.onClosed = [guard, self] {
        if (self)
            self->m_mergeConflictAlert = nullptr;
        if (guard)
            guard->setShowMergeConflictAlert(false);
    };
    m_mergeConflictAlert = showAlert(this, spec);
}

} // namespace quorvel
