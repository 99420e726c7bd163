#pragma once

#include "model/GitHubPR.h"
#include "model/Project.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class CircleButton;
class MenuBarViewModel;
class PRStatusLabel;
class WorkspaceTabsView;

// One pull request of the card: "#42 draft" in its status colour, then its title.
class PullRequestRow : public QAbstractButton {
    Q_OBJECT
public:
    PullRequestRow(const GitHubPR& pull, QWidget* parent = nullptr);

    const GitHubPR& pullRequest() const { return m_pull; }
    PRStatusLabel* statusLabel() const { return m_status; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    GitHubPR m_pull;
    PRStatusLabel* m_status;
    QLabel* m_title;
};

// The selected project's card under the pills: its branch, buttons that open it in the git
// client and the build tool while the pointer is over the header, its workspace tabs while
// worktrees are on, and its pull requests, each opening on GitHub. A tool that cannot be opened
// leaves its message here.
class ProjectDetailCard : public QWidget {
    Q_OBJECT
public:
    explicit ProjectDetailCard(MenuBarViewModel* coordinator, QWidget* parent = nullptr);

    const Project& project() const { return m_project; }
    // Another project starts on its main workspace; the same project keeps the choice.
    void setProject(const Project& project);
    // The branch, tabs and pull requests again.
    void refresh();

    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering);
    const QString& selectedWorkspaceID() const { return m_selectedWorkspaceID; }
    // The branch shown, or none.
    std::optional<QString> shownBranch() const;
    QList<PullRequestRow*> pullRequestRows() const { return m_pullRows; }
    WorkspaceTabsView* workspaceTabs() const { return m_tabs; }
    QLabel* errorLabel() const { return m_error; }
    // Takes a tool's launch error off the coordinator and shows it.
    void takeToolLaunchError();
    void clearError();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updatePullRequests();

    MenuBarViewModel* m_coordinator;
    Project m_project;
    bool m_hovering = false;
    QString m_selectedWorkspaceID = QStringLiteral("main");
    QWidget* m_header;
    QLabel* m_branchIcon;
    QLabel* m_branch;
    CircleButton* m_gitTool;
    CircleButton* m_buildTool;
    WorkspaceTabsView* m_tabs;
    QLabel* m_error;
    QWidget* m_pullsBox;
    QVBoxLayout* m_pullsLayout;
    QList<PullRequestRow*> m_pullRows;
    QList<GitHubPR> m_shownPulls;
};

} // namespace quorvel
