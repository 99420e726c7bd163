#include "views/issues/IssuesInspectorView.h"

#include "app/MenuBarViewModel.h"
#include "github/GitHubError.h"
#include "github/GitHubService.h"
#include "system/DebugLine.h"
#include "system/Preferences.h"
#include "system/StartTask.h"
#include "views/common/Alert.h"
#include "views/common/ChecklistMenu.h"
#include "views/common/DestructiveMenuItem.h"
#include "views/common/LabelColor.h"
#include "views/common/PlainText.h"
#include "views/issues/EditIssueSheet.h"
#include "views/issues/MilestoneMenu.h"
#include "views/issues/PaintedControls.h"
#include "views/issues/ProgressCaption.h"
#include "views/issues/RepoEditorOperations.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

#include <cstdio>

namespace quorvel {

void IssuesInspectorView::refreshQuickAdd() {
    const bool locked = !m_project || m_isCreatingIssue;
    // The title stays open while an add is under way, so that the next one is typed at once (its
    // Return waits for the add to end); everything else waits.
    m_quickTitle->setEnabled(m_project.has_value());
    m_quickBody->setEnabled(!locked);
    m_quickMilestoneButton->setEnabled(!locked);
    m_quickLabelsButton->setEnabled(!locked);
    m_quickAdd->setEnabled(!locked && !m_quickTitle->text().trimmed().isEmpty());
    m_creatingLine->setVisible(m_isCreatingIssue);
    m_creatingLine->setText(QStringLiteral("Adding issue…"));
    m_closingLine->setVisible(m_closingIssueMessage.has_value());
    m_closingLine->setText(m_closingIssueMessage.value_or(QString()));

    const std::optional<QString> repo = repoFullName();
    // The editors are offered only for a repository the requests can name.
    const bool editable = m_project && splitRepoFullName(repo).has_value();
    if (editable)
        m_quickAddUnlinked = false;
    m_quickNotice->setText(unlinkedRepositoryText());
    m_quickNotice->setVisible(m_quickAddUnlinked && m_project);
    GitHubService* github = m_viewModel ? m_viewModel->gitHubService() : nullptr;
    const QList<GitHubIssue::Milestone> milestones =
        github && repo ? github->repoMilestones().value(*repo) : QList<GitHubIssue::Milestone>();
    const QList<GitHubIssue::Label> labels =
        github && repo ? github->repoLabels().value(*repo) : QList<GitHubIssue::Label>();
    const std::optional<QString> milestoneTitle = chosenMilestoneTitle(milestones, m_quickMilestone);
    // A long title is shortened in the middle rather than pushing the Labels button away.
    m_quickMilestoneButton->setText(menuText(
        middleElided(milestoneTitle.value_or(QStringLiteral("Milestone")), m_quickMilestoneButton->font(),
                     m_quickMilestoneButton->fontMetrics().averageCharWidth() * 20)));
    m_quickMilestoneButton->setToolTip(milestoneTitle ? plainToolTip(*milestoneTitle) : QString());
    m_quickMilestoneButton->setChosen(m_quickMilestone.has_value());
    fillMilestoneMenu(
        m_quickMilestoneButton->menu(), QStringLiteral("None"), milestones, m_quickMilestone, this,
        [this](std::optional<qint64> number) {
            m_quickMilestone = number;
            refreshQuickAdd();
        },
        editable ? std::function<void()>([this] { editQuickAddMilestones(); }) : std::function<void()>());
    m_quickLabelsButton->setText(menuText(quickAddLabelsTitle(m_quickLabels)));
    m_quickLabelsButton->setChosen(!m_quickLabels.isEmpty());
    QMenu* lMenu = m_quickLabelsButton->menu();
    // Open, the menu keeps its items where they are (each shows its own check); it is rebuilt
    // when it closes.
    if (lMenu->isVisible())
        return;
    lMenu->clear();
    if (labels.isEmpty() && !editable) {
        lMenu->addAction(QStringLiteral("No Labels Available"))->setEnabled(false);
        return;
    }
    for (const GitHubIssue::Label& l : labels) {
        const QString name = l.name;
        QAction* a = addNameAction(lMenu, name);
        a->setCheckable(true);
        a->setChecked(m_quickLabels.contains(name));
        a->setIcon(colorSwatchIcon(labelColorFromHex(l.color)));
        connect(a, &QAction::triggered, this, [this, name] {
            if (!m_quickLabels.remove(name))
                m_quickLabels.insert(name);
            refreshQuickAdd();
        });
    }
    if (!m_quickLabels.isEmpty()) {
        lMenu->addSeparator();
        markDestructive(lMenu, lMenu->addAction(QStringLiteral("Clear Labels"), this, [this] {
            m_quickLabels.clear();
            refreshQuickAdd();
        }));
    }
    if (editable) {
        lMenu->addSeparator();
        lMenu->addAction(secondaryIcon(QStringLiteral("pencil")), QStringLiteral("Edit Labels…"), this,
                         [this] { editQuickAddLabels(); });
    }
}

QToolButton* IssuesInspectorView::quickAddMilestoneMenu() const {
    return m_quickMilestoneButton;
}

QToolButton* IssuesInspectorView::quickAddLabelsMenu() const {
    return m_quickLabelsButton;
}

EditMilestonesSheet* IssuesInspectorView::editQuickAddMilestones() {
    GitHubService* github = m_viewModel ? m_viewModel->gitHubService() : nullptr;
    const std::optional<QString> repo = repoFullName();
    const auto split = splitRepoFullName(repo);
    if ((m_quickEditor && m_quickEditor->isVisible()) || !github || !m_project || !split)
        return nullptr;
    EditMilestonesSheet::Operations ops = gitHubMilestoneOperations(github, split);
    QPointer<IssuesInspectorView> self(this);
    // The new milestone is chosen; the menu lists it once the service's list has it.
    ops.onCreated = [self](const GitHubIssue::Milestone& milestone) {
        if (!self)
            return;
        QList<GitHubIssue::Milestone> unlisted;
        mergeCreatedMilestone(unlisted, self->m_quickMilestone, milestone, false);
        self->refreshQuickAdd();
    };
    // A deleted milestone cannot be given to a new issue.
    ops.onDeleted = [self](qint64 number) {
        if (!self || self->m_quickMilestone != number)
            return;
        self->m_quickMilestone.reset();
        self->refreshQuickAdd();
    };
    auto* editor = new EditMilestonesSheet(
        window(), repo ? github->repoMilestones().value(*repo) : QList<GitHubIssue::Milestone>(),
        std::move(ops));
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_quickEditor = editor;
    editor->present();
    return editor;
}

EditLabelsSheet* IssuesInspectorView::editQuickAddLabels() {
    GitHubService* github = m_viewModel ? m_viewModel->gitHubService() : nullptr;
    const std::optional<QString> repo = repoFullName();
    const auto split = splitRepoFullName(repo);
    if ((m_quickEditor && m_quickEditor->isVisible()) || !github || !m_project || !split)
        return nullptr;
    EditLabelsSheet::Operations ops = gitHubLabelOperations(github, split);
    QPointer<IssuesInspectorView> self(this);
    // The chosen names follow renames and deletions; a created label is chosen.
    const auto merged = [self](auto merge) {
        if (!self)
            return;
        const std::optional<QString> repo = self->repoFullName();
        GitHubService* github = self->m_viewModel ? self->m_viewModel->gitHubService() : nullptr;
        LabelSelection state{github && repo ? github->repoLabels().value(*repo) : QList<GitHubIssue::Label>(),
                             self->m_quickLabels};
        merge(state);
        self->m_quickLabels = state.selected;
        self->refreshQuickAdd();
    };
    ops.onCreated = [merged](const GitHubIssue::Label& label) {
        merged([&](LabelSelection& s) { mergeCreatedLabel(s, label); });
    };
    ops.onUpdated = [merged](const QString& previous, const GitHubIssue::Label& label) {
        merged([&](LabelSelection& s) { mergeUpdatedLabel(s, previous, label); });
    };
    ops.onDeleted = [merged](const QString& name) {
        merged([&](LabelSelection& s) { mergeDeletedLabel(s, name); });
    };
    auto* editor = new EditLabelsSheet(
        window(), repo ? github->repoLabels().value(*repo) : QList<GitHubIssue::Label>(), std::move(ops));
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_quickEditor = editor;
    editor->present();
    return editor;
}

void IssuesInspectorView::showError(const QString& message) {
    emit errorShown(message);
    AlertSpec spec;
    spec.title = QStringLiteral("Error");
    spec.message = message;
    spec.buttons = {{QStringLiteral("OK"), AlertButton::Role::cancel, {}, true, true}};
    showAlert(this, spec);
}

void IssuesInspectorView::editIssue(const GitHubIssue& issue) {
    if (m_editSheet)
        return;
    const std::optional<QString> repo = repoFullName();
    GitHubService* github = m_viewModel ? m_viewModel->gitHubService() : nullptr;
    EditIssueSheet::Inputs inputs;
    inputs.issue = issue;
    const QList<GitHubIssue::Label> labels =
        github && repo ? github->repoLabels().value(*repo) : QList<GitHubIssue::Label>();
    const QList<GitHubIssue::Milestone> milestones =
        github && repo ? github->repoMilestones().value(*repo) : QList<GitHubIssue::Milestone>();
    inputs.labelsForRepo = [labels](const QString&) { return labels; };
    inputs.milestonesForRepo = [milestones](const QString&) { return milestones; };
    // Owner and repository as the sheet opens: a project change while it is open changes nothing.
    const auto split = splitRepoFullName(repo);
    QPointer<GitHubService> service(github);
    const qint64 number = issue.number;
    inputs.onSave = [service, split, number](IssueSaveArguments args) -> QCoro::Task<void> {
        if (!split || !service)
            throw GitHubClientError(unlinkedRepositoryText());
        const QString owner = split->first;
        const QString name = split->second;
        co_await service->updateIssue(owner, name, number, args.title, args.body, args.labels, args.milestone,
                                      args.clearMilestone);
    };
    // Without a repository the requests can name, the sheet gets no label or milestone editors.
    if (split) {
        inputs.labelOperations = gitHubLabelOperations(github, split);
        inputs.milestoneOperations = gitHubMilestoneOperations(github, split);
    }
    m_editSheet =
        new EditIssueSheet(window(), std::move(inputs), m_viewModel ? m_viewModel->preferences() : nullptr);
    m_editSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_editSheet->present();
}

// ---- quick add ----

void IssuesInspectorView::createQuickIssue() {
    const QString title = m_quickTitle->text().trimmed();
    if (title.isEmpty() || !m_project || m_isCreatingIssue)
        return;
    const auto split = splitRepoFullName(repoFullName());
    if (!split) {
        // Nothing can be sent; the form keeps what was typed and says why.
        m_quickAddUnlinked = true;
        refreshQuickAdd();
        return;
    }
    const IssueDraft draft{title, m_quickBody->toPlainText().trimmed(), m_quickMilestone, m_quickLabels};
    // The next title is typed at once: the keys go to the title field before "Add" turns
    // disabled, or Qt would pass them on down the window (to the agent's terminal).
    if (QWidget* form = m_quickAdd->parentWidget(); form && form->isAncestorOf(QApplication::focusWidget()))
        m_quickTitle->setFocus(Qt::OtherFocusReason);
    m_isCreatingIssue = true;
    // The form empties at once; a failure puts it back if it is still empty then.
    m_quickTitle->clear();
    m_quickBody->clear();
    m_quickMilestone.reset();
    m_quickLabels.clear();
    refreshQuickAdd();
    startTask(this, "add an issue",
              runQuickAdd(QPointer<IssuesInspectorView>(this), split->first, split->second, draft));
}

QCoro::Task<void> IssuesInspectorView::runQuickAdd(QPointer<IssuesInspectorView> view, QString owner,
                                                   QString repo, IssueDraft draft) {
    QPointer<GitHubService> github = view->m_viewModel ? view->m_viewModel->gitHubService() : nullptr;
    std::optional<QString> failure;
    bool mayExist = false;
    try {
        if (!github)
            throw GitHubClientError(unlinkedRepositoryText());
        const std::optional<QString> body =
            draft.body.isEmpty() ? std::nullopt : std::optional<QString>(draft.body);
        const std::optional<QStringList> labels =
            draft.labelNames.isEmpty()
                ? std::nullopt
                : std::optional<QStringList>(QStringList(draft.labelNames.begin(), draft.labelNames.end()));
        const std::optional<qint64> milestone = draft.milestoneNumber;
        co_await github->createIssue(owner, repo, draft.title, body, labels, milestone);
    } catch (const UncertainCreateError& error) {
        failure = error.description();
        mayExist = true;
    } catch (...) {
        failure = errorDescription(std::current_exception());
        printDebugLine(QStringLiteral("[Inspector] Failed to create issue: ") + *failure);
    }
    if (!view)
        co_return;
    view->m_isCreatingIssue = false;
    if (failure && mayExist) {
        // Not put back for another try, which could make a duplicate: the next poll tells whether
        // it was created, and only if not does the text come back.
        view->m_uncertainDrafts.append({GitHubService::cacheKey(owner, repo), draft});
        view->refreshQuickAdd();
        view->showError(QStringLiteral("Couldn't confirm the new issue. ") + *failure);
        co_return;
    }
    if (failure) {
        const bool formEmpty = view->m_quickTitle->text().isEmpty() &&
                               view->m_quickBody->toPlainText().isEmpty() && !view->m_quickMilestone &&
                               view->m_quickLabels.isEmpty();
        if (formEmpty) {
            view->m_quickTitle->setText(draft.title);
            view->m_quickBody->setPlainText(draft.body);
            view->m_quickMilestone = draft.milestoneNumber;
            view->m_quickLabels = draft.labelNames;
        }
        view->refreshQuickAdd();
        view->showError(QStringLiteral("Couldn't add issue. ") + *failure);
        co_return;
    }
    view->refreshQuickAdd();
}

void IssuesInspectorView::uncertainIssueResolved(const QString& repoFullName, const QString& title,
                                                 qint64 number) {
    const auto pending =
        std::find_if(m_uncertainDrafts.begin(), m_uncertainDrafts.end(), [&](const auto& entry) {
            return entry.first.compare(repoFullName, Qt::CaseInsensitive) == 0 && entry.second.title == title;
        });
    if (pending == m_uncertainDrafts.end())
        return;
    const IssueDraft draft = pending->second;
    m_uncertainDrafts.erase(pending);
    // Created: it is in the list now, nothing more to say.
    if (number != 0)
        return;
    const bool formEmpty = m_quickTitle->text().isEmpty() && m_quickBody->toPlainText().isEmpty() &&
                           !m_quickMilestone && m_quickLabels.isEmpty();
    if (formEmpty) {
        m_quickTitle->setText(draft.title);
        m_quickBody->setPlainText(draft.body);
        m_quickMilestone = draft.milestoneNumber;
        m_quickLabels = draft.labelNames;
    }
    refreshQuickAdd();
    showError(QStringLiteral("The issue \u201C%1\u201D was not created on GitHub.%2")
                  .arg(title, formEmpty ? QStringLiteral(" Its text is back in the form.") : QString()));
}

EditIssueSheet* IssuesInspectorView::editSheet() const {
    return m_editSheet.data();
}

} // namespace quorvel
