#pragma once

#include "git/AheadBehind.h"
#include "model/AgentSession.h"
#include "model/BranchDiffSummary.h"
#include "model/Project.h"

#include <QToolButton>
#include <QWidget>

#include <optional>

namespace quorvel {

class BranchPicker;
class DiffBadge;
class GitActionsState;
class MenuBarViewModel;

// A toolbar button whose symbol carries a count badge (the commits to pull or to push).
class CountBadgeButton : public QToolButton {
    Q_OBJECT
public:
    explicit CountBadgeButton(QWidget* parent = nullptr);
    qint64 count() const { return m_count; }
    void setCount(qint64 count);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_count = 0;
};

// The git items of the board's toolbar in Sessions mode: fetch, pull and push; commit and push,
// merge and pull request; the uncommitted and committed diff badges; the branch picker; the
// "Open in" buttons of the git client and the build tool. The board hands it what it shows.
class GitToolbar : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<Project> project;
        std::optional<AgentSession> session;
        std::optional<AheadBehind> aheadBehind;
        std::optional<BranchDiffSummary> diffSummary;
        std::optional<QString> workspaceLabel;
        std::optional<QString> currentBranch;
        QString workingCopyPath;
        bool hasExistingPullRequest = false;
    };

    GitToolbar(MenuBarViewModel* coordinator, GitActionsState* state, QWidget* parent = nullptr);

    void apply(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }

    QToolButton* fetchButton() const { return m_fetch; }
    CountBadgeButton* pullButton() const { return m_pull; }
    CountBadgeButton* pushButton() const { return m_push; }
    QToolButton* commitButton() const { return m_commit; }
    QToolButton* mergeButton() const { return m_merge; }
    QToolButton* createPRButton() const { return m_createPR; }
    DiffBadge* uncommittedBadge() const { return m_uncommitted; }
    DiffBadge* committedBadge() const { return m_committed; }
    BranchPicker* branchPicker() const { return m_picker; }
    QToolButton* gitToolButton() const { return m_gitTool; }
    QToolButton* buildToolButton() const { return m_buildTool; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QToolButton* addButton(QWidget* group, const QString& title, const QString& symbol, const QString& help);
    void updateEnabled();
    void updateToolTitles();
    void updateIcons();
    void takeToolLaunchError();

    MenuBarViewModel* m_coordinator;
    GitActionsState* m_state;
    Inputs m_inputs;
    QToolButton* m_fetch;
    CountBadgeButton* m_pull;
    CountBadgeButton* m_push;
    QToolButton* m_commit;
    QToolButton* m_merge;
    QToolButton* m_createPR;
    DiffBadge* m_uncommitted;
    DiffBadge* m_committed;
    BranchPicker* m_picker;
    QToolButton* m_gitTool;
    QToolButton* m_buildTool;
    bool m_awaitingToolLaunch = false;
};

} // namespace quorvel
