#include "views/issues/IssuesInspectorView.h"

#include "app/MainMenuCommands.h"
#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "git/GitService.h"
#include "github/GitHubError.h"
#include "github/GitHubService.h"
#include "sessions/LinkResolver.h"
#include "system/Preferences.h"
#include "system/StartTask.h"
#include "views/common/IssueBranchWork.h"
#include "views/common/PlainText.h"
#include "views/common/StartWorkSheet.h"
#include "views/issues/IssueActionItems.h"
#include "views/issues/IssueActionPopover.h"
#include "views/issues/IssueBranchActions.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/PaintedControls.h"
#include "views/issues/RepoEditorOperations.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>

namespace quorvel {

// ---- row actions ----

void IssuesInspectorView::toggleIssueSelection(const GitHubIssue& issue) {
    if (!m_board)
        return;
    if (m_board->selectedIssueID() == issue.id) {
        m_board->setSelectedIssueID(std::nullopt);
        m_actionPopoverIssueID.reset();
    } else {
        m_board->setSelectedIssueID(issue.id);
        m_actionPopoverIssueID = issue.id;
    }
    refresh();
}

bool IssuesInspectorView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool opens =
            key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        const IssueRow* row = m_model->row(m_list->currentIndex().row());
        if (opens && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && row &&
            m_list->currentIndex().isValid()) {
            // Opens, never closes: the popover takes the keys, and Escape there closes it.
            const GitHubIssue issue = row->issue;
            if (m_board && m_board->selectedIssueID() != issue.id)
                toggleIssueSelection(issue);
            else
                setActionPopoverPresented(issue, true);
            // Opened by keys, its first action takes them.
            if (QWidget* popover = m_popover.data(); popover && popover->isVisible()) {
                for (QWidget* widget = popover->nextInFocusChain(); widget && widget != popover;
                     widget = widget->nextInFocusChain()) {
                    // An action: not the description's scroll area, which comes first in Tab order.
                    if (popover->isAncestorOf(widget) && qobject_cast<QAbstractButton*>(widget) &&
                        widget->isVisible() && widget->isEnabled() &&
                        (widget->focusPolicy() & Qt::TabFocus)) {
                        widget->setFocus(Qt::TabFocusReason);
                        break;
                    }
                }
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void IssuesInspectorView::setActionPopoverPresented(const GitHubIssue& issue, bool presented) {
    if (presented)
        m_actionPopoverIssueID = issue.id;
    else if (m_actionPopoverIssueID == issue.id)
        m_actionPopoverIssueID.reset();
    updateActionPopover();
}

IssueActionPopover* IssuesInspectorView::actionPopover() const {
    return m_popover.data();
}

void IssuesInspectorView::updateActionPopover() {
    // Shown while its issue is the selected one and the pane is on screen.
    const std::optional<qint64> selected = m_board ? m_board->selectedIssueID() : std::nullopt;
    const IssueRow* row = nullptr;
    int index = -1;
    if (selected && m_actionPopoverIssueID == selected && isVisible()) {
        index = m_model->indexOfIssue(*selected);
        row = m_model->row(index);
    }
    if (!row) {
        closeActionPopover();
        return;
    }
    if (m_popover && m_popover->shows(row->issue, row->workLink))
        return; // a poll with nothing new for it
    closeActionPopover();
    const GitHubIssue issue = row->issue;
    QPointer<IssuesInspectorView> self(this);
    auto* popover = new IssueActionPopover(
        issue, row->workLink,
        [self, issue](IssueAction action) {
            if (self)
                self->runIssueAction(action, issue);
        },
        this);
    m_popover = popover;
    connect(popover, &IssueActionPopover::dismissed, this, [this, popover, issue] {
        if (m_popover == popover)
            m_popover = nullptr;
        popover->deleteLater();
        if (m_actionPopoverIssueID == issue.id)
            m_actionPopoverIssueID.reset();
    });
    m_list->scrollTo(m_model->index(index));
    const QRect visual = m_list->visualRect(m_model->index(index));
    const QPoint topLeft = m_list->viewport()->mapToGlobal(visual.topLeft());
    popover->showBeside(QRect(topLeft, visual.size()));
    loadPopoverDiff();
}

void IssuesInspectorView::closeActionPopover() {
    if (!m_popover)
        return;
    IssueActionPopover* popover = m_popover;
    m_popover = nullptr;
    // Replaced or withdrawn by the pane itself: no dismissal to report.
    popover->disconnect(this);
    popover->hide();
    popover->deleteLater();
}

void IssuesInspectorView::loadPopoverDiff() {
    if (!m_popover || !m_project)
        return;
    const std::optional<IssueWorkLink>& link = m_popover->workLink();
    if (!link || !link->branchName || link->branchName->isEmpty())
        return;
    m_popover->setDiffLoading();
    m_diffWanted = true;
    if (!m_diffRunning)
        startTask(this, "load the branches' changes", runDiffLoads(QPointer<IssuesInspectorView>(this)));
}

QCoro::Task<void> IssuesInspectorView::runDiffLoads(QPointer<IssuesInspectorView> view) {
    view->m_diffRunning = true;
    while (view && view->m_diffWanted) {
        view->m_diffWanted = false;
        QPointer<IssueActionPopover> popover = view->m_popover;
        if (!popover || !view->m_project || !popover->workLink() || !popover->workLink()->branchName)
            continue;
        const QString branch = *popover->workLink()->branchName;
        const QString path = view->m_project->path;
        std::optional<BranchDiffSummary> summary;
        try {
            std::optional<QString> base = co_await GitService::defaultBranch(path);
            if (!base) {
                const QString originMain = QStringLiteral("origin/main");
                const bool hasOriginMain = co_await GitService::verifyRef(originMain, path);
                base = hasOriginMain ? originMain : QStringLiteral("main");
            }
            const QString baseBranch = *base;
            summary = co_await GitService::branchDiffSummary(branch, baseBranch, path);
        } catch (...) {
            summary.reset();
        }
        // Only the newest request's result is shown.
        if (view && popover && popover == view->m_popover && !view->m_diffWanted)
            popover->setDiffSummary(summary);
    }
    if (view)
        view->m_diffRunning = false;
}

void IssuesInspectorView::showContextMenu(const QPoint& pos) {
    const QModelIndex index = m_list->indexAt(pos);
    const IssueRow* row = m_model->row(index.row());
    if (!row)
        return;
    const GitHubIssue issue = row->issue; // a copy: the row may change while the menu is open
    const SnoozeDuration snooze = snoozeDurationFromStored(
        m_viewModel && m_viewModel->preferences()
            ? m_viewModel->preferences()->value(QString::fromLatin1(kSnoozeDurationKey))
            : QVariant());
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const IssueActionItem& item : issueContextMenuItems(issue, row->workLink, snooze)) {
        if (item.isDivider()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(secondaryIcon(item.symbol), menuText(item.title));
        const IssueAction kind = *item.action;
        connect(action, &QAction::triggered, this, [this, issue, kind] { runIssueAction(kind, issue); });
    }
    menu->popup(m_list->viewport()->mapToGlobal(pos));
}

void IssuesInspectorView::runIssueAction(IssueAction action, const GitHubIssue& issue) {
    switch (action) {
    case IssueAction::goToSession:
        goToIssueSession(issue);
        break;
    case IssueAction::switchToBranch:
        switchToIssueBranch(issue);
        break;
    case IssueAction::startSession:
        startSessionForIssue(issue);
        break;
    case IssueAction::startWorking:
        startWorkingOnIssue(issue);
        break;
    case IssueAction::createBranch:
        createBranchForIssue(issue);
        break;
    case IssueAction::edit:
        editIssue(issue);
        break;
    case IssueAction::close:
        closeIssue(issue);
        break;
    case IssueAction::reopen:
        reopenIssue(issue);
        break;
    case IssueAction::copyDescription:
        copyIssueDescription(issue);
        break;
    case IssueAction::remindQuick:
        remindAboutIssueAfterSnooze(issue);
        break;
    case IssueAction::remindCustom:
        remindAboutIssueAt(issue);
        break;
    case IssueAction::openGitHub:
        openIssueOnGitHub(issue);
        break;
    }
}

void IssuesInspectorView::closeIssue(const GitHubIssue& issue) {
    changeIssueState(issue, true);
}

void IssuesInspectorView::reopenIssue(const GitHubIssue& issue) {
    changeIssueState(issue, false);
}

void IssuesInspectorView::changeIssueState(const GitHubIssue& issue, bool close) {
    if (m_isClosingIssue)
        return;
    const auto split = splitRepoFullName(repoFullName());
    if (!m_project || !split)
        return;
    m_isClosingIssue = true;
    m_closingIssueMessage = close ? QStringLiteral("Closing issue…") : QStringLiteral("Reopening issue…");
    refreshQuickAdd();
    startTask(this, "close or reopen an issue",
              runStateChange(QPointer<IssuesInspectorView>(this), split->first, split->second, issue.number,
                             close));
}

QCoro::Task<void> IssuesInspectorView::runStateChange(QPointer<IssuesInspectorView> view, QString owner,
                                                      QString repo, qint64 number, bool close) {
    QPointer<GitHubService> github = view->m_viewModel ? view->m_viewModel->gitHubService() : nullptr;
    std::optional<QString> failure;
    try {
        if (!github)
            throw GitHubClientError(unlinkedRepositoryText());
        if (close)
            co_await github->closeIssue(owner, repo, number);
        else
            co_await github->reopenIssue(owner, repo, number);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!view)
        co_return;
    if (failure)
        view->showError(*failure);
    view->m_isClosingIssue = false;
    view->m_closingIssueMessage.reset();
    view->refreshQuickAdd();
}

void IssuesInspectorView::copyIssueDescription(const GitHubIssue& issue) {
    const QString text = trimmedDescription(issue);
    if (text.isEmpty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    if (m_toasts)
        m_toasts->showToast(QStringLiteral("Copied"), GitToast::Style::success, 2.5);
}

void IssuesInspectorView::openIssueOnGitHub(const GitHubIssue& issue) {
    if (m_viewModel)
        m_viewModel->launcher()->openURLString(issue.htmlUrl); // web addresses only
}

void IssuesInspectorView::startSessionForIssue(const GitHubIssue& issue) {
    const std::optional<QString> repo = repoFullName();
    if (!m_project || !repo || !m_board || !m_viewModel)
        return;
    m_viewModel->setPendingResumeSessionID(std::nullopt);
    m_board->startSession(issue, *repo, m_project->path, m_viewModel->settings()->providerFilter());
}

void IssuesInspectorView::startWorkingOnIssue(const GitHubIssue& issue) {
    if (!m_project || !m_viewModel || !m_viewModel->preferences())
        return;
    Preferences& defaults = *m_viewModel->preferences();
    if (defaults.value(QString::fromLatin1(kStartWorkSkipDialogKey)).toBool()) {
        performStartWork(issue, startWorkChoiceFromStored(
                                    defaults.value(QString::fromLatin1(kStartWorkDefaultChoiceKey))));
        return;
    }
    if (m_startWorkSheet)
        m_startWorkSheet->close();
    QPointer<IssuesInspectorView> self(this);
    auto* sheet = new StartWorkSheet(
        issue, defaults,
        [self, issue](StartWorkChoice choice) {
            if (self)
                self->performStartWork(issue, choice);
        },
        window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_startWorkSheet = sheet;
    sheet->present();
}

void IssuesInspectorView::performStartWork(const GitHubIssue& issue, StartWorkChoice choice) {
    const std::optional<QString> repo = repoFullName();
    if (!m_project || !repo || !m_board || !m_viewModel)
        return;
    if (choice == StartWorkChoice::session) {
        startSessionForIssue(issue);
        return;
    }
    m_viewModel->setPendingResumeSessionID(std::nullopt);
    startIssueBranchWork(issue, *repo, IssueBranchWork::startWorking);
}

void IssuesInspectorView::startIssueBranchWork(const GitHubIssue& issue, const QString& repo,
                                               IssueBranchWork work) {
    startTask(this, "work on an issue's branch",
              workOnIssueBranch(m_board, m_viewModel, issue, repo, m_project->path, work),
              [this](const std::optional<QString>& failure) {
                  if (failure)
                      showError(*failure);
              });
}

std::optional<ReminderTarget> IssuesInspectorView::reminderTargetFor(const GitHubIssue& issue) const {
    const std::optional<QString> repo = repoFullName();
    if (!m_project || !repo)
        return std::nullopt;
    return ReminderTarget{ReminderTarget::Issue{*repo, issue.number, issue.title}};
}

void IssuesInspectorView::remindAboutIssueAfterSnooze(const GitHubIssue& issue) {
    if (const std::optional<ReminderTarget> target = reminderTargetFor(issue); target && m_viewModel)
        startTask(this, "remind after the snooze",
                  runQuickReminder(QPointer<IssuesInspectorView>(this), *target));
}

QCoro::Task<void> IssuesInspectorView::runQuickReminder(QPointer<IssuesInspectorView> view,
                                                        ReminderTarget target) {
    QPointer<MenuBarViewModel> coordinator = view->m_viewModel;
    const std::optional<QString> failure = co_await coordinator->reminders()->remindAfterSnooze(target);
    if (failure && view)
        view->showError(*failure);
}

void IssuesInspectorView::remindAboutIssueAt(const GitHubIssue& issue) {
    if (const std::optional<ReminderTarget> target = reminderTargetFor(issue); target && m_presentReminder)
        m_presentReminder(*target);
}

// ---- branches ----

void IssuesInspectorView::createBranchForIssue(const GitHubIssue& issue) {
    const std::optional<QString> repo = repoFullName();
    if (!m_project || !repo || !m_board || !m_viewModel)
        return;
    startIssueBranchWork(issue, *repo, IssueBranchWork::createBranch);
}

void IssuesInspectorView::switchToIssueBranch(const GitHubIssue& issue) {
    const std::optional<QString> repo = repoFullName();
    if (!m_project || !repo || !m_board)
        return;
    const std::optional<IssueWorkLink> link = m_board->workLink(*repo, issue.number);
    if (!link || !link->branchName || link->branchName->isEmpty())
        return;
    startTask(this, "switch to an issue's branch",
              runSwitchBranch(QPointer<IssuesInspectorView>(this), *link->branchName, m_project->path));
}

QCoro::Task<void> IssuesInspectorView::runSwitchBranch(QPointer<IssuesInspectorView> view, QString branch,
                                                       QString path) {
    QPointer<MenuBarViewModel> coordinator = view->m_viewModel;
    std::optional<QString> failure;
    try {
        co_await quorvel::switchToIssueBranch(branch, path, [coordinator, path](const QString& b) {
            if (coordinator)
                coordinator->updateBranch(b, path, path);
        });
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (failure && view)
        view->showError(*failure);
}

void IssuesInspectorView::goToIssueSession(const GitHubIssue& issue) {
    const std::optional<QString> repo = repoFullName();
    if (!m_project || !repo || !m_board || !m_viewModel)
        return;
    const std::optional<IssueWorkLink> link = m_board->workLink(*repo, issue.number);
    if (!link || !link->sessionID || link->sessionID->isEmpty())
        return;
    startTask(this, "go to an issue's session",
              runGoToSession(QPointer<IssuesInspectorView>(this), *link, m_project->path));
}

QCoro::Task<void> IssuesInspectorView::runGoToSession(QPointer<IssuesInspectorView> view, IssueWorkLink link,
                                                      QString path) {
    QPointer<MenuBarViewModel> coordinator = view->m_viewModel;
    QPointer<QuorvelBoardViewModel> board = view->m_board;
    if (link.branchName && !link.branchName->isEmpty())
        co_await switchToIssueBranchLeniently(*link.branchName, path, [coordinator, path](const QString& b) {
            if (coordinator)
                coordinator->updateBranch(b, path, path);
        });
    if (!coordinator || !board)
        co_return;
    const std::optional<AgentSession> session = coordinator->session(*link.sessionID);
    if (session) {
        coordinator->settings()->setProviderFilter(session->provider);
        board->selectSession(session, true);
        co_return;
    }
    // A session the monitor does not list (yet, or any more): select it by the identifier the
    // link stores, so its terminal or its row is shown as soon as there is one.
    const QString id = *link.sessionID;
    board->setSelectedSessionIDs({id});
    board->setPrimarySelectedSessionKey(id);
    board->setSelectedProjectPath(path);
    board->setSelectedWorkspacePath(path);
    board->setIsNewSession(false);
    board->setActiveTerminalKey(id);
}

} // namespace quorvel
