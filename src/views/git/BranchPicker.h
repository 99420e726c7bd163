#pragma once

#include "model/Project.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class GitPopover;
class MenuBarViewModel;

enum class BranchScope { local, remote };

// The toolbar item naming the project, its worktree and the branch of the working copy; pressing
// it (with a known branch) opens a popover to switch to a local or remote branch or to create one.
// Failures show as a red line in the popover. Both lists load when the item is first given a
// working copy and again whenever it changes; a load for an earlier working copy is dropped.
class BranchPicker : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kMaxBranchCount = 40;

    struct Inputs {
        Project project;
        std::optional<QString> workspaceLabel;
        // The branch of the selected session's workspace, else the project link's.
        std::optional<QString> currentBranch;
        // The checkout of the selected session's workspace, else its working directory, else the
        // project folder.
        QString workingCopyPath;

        bool operator==(const Inputs& other) const {
            return project.id == other.project.id && project.path == other.project.path &&
                   workspaceLabel == other.workspaceLabel && currentBranch == other.currentBranch &&
                   workingCopyPath == other.workingCopyPath;
        }
    };

    explicit BranchPicker(MenuBarViewModel* coordinator, QWidget* parent = nullptr);
    ~BranchPicker() override;

    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }

    // ---- state (views and tests) ----
    const QStringList& availableBranches() const { return m_local; }
    const QStringList& remoteBranches() const { return m_remote; }
    BranchScope scope() const { return m_scope; }
    void setScope(BranchScope scope);
    bool isSwitchingBranch() const { return m_switching; }
    const std::optional<QString>& branchActionError() const { return m_error; }
    bool isPopoverPresented() const;
    GitPopover* popover() const { return m_popover; }
    QLineEdit* searchField() const { return m_search; }
    QLineEdit* newBranchField() const { return m_newName; }
    QPushButton* createButton() const { return m_create; }
    // The rows shown now, in order.
    QList<QToolButton*> rows() const;
    QLabel* errorLabel() const { return m_errorLabel; }
    QString folderTitle() const;

    // The user's actions.
    void openPopover();
    void switchBranch(const QString& name);
    void createNewBranch();

    QSize sizeHint() const override;

signals:
    // Both lists, or the local list after a switch, were stored.
    void branchesLoaded();
    void switchFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The popover by keys: Down from the search into the rows, Up and Down between them, Return
    // in the search on the highlighted row (or, for a name no branch has, into the new-branch
    // field with it).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPopover();
    void rebuildRows();
    void updateCreateEnabled();
    // The rows that can be chosen now (not the current branch), in order.
    QList<QToolButton*> choosableRows() const;
    void setSwitching(bool switching);
    void setError(const std::optional<QString>& error);
    void loadBranches();
    static QCoro::Task<void> loadLocal(QPointer<BranchPicker> self, QString path, quint64 generation);
    static QCoro::Task<void> loadRemote(QPointer<BranchPicker> self, QString path, quint64 generation);
    static QCoro::Task<void> performSwitch(QPointer<BranchPicker> self, QString name, bool create);

    MenuBarViewModel* m_coordinator;
    Inputs m_inputs;
    bool m_hasInputs = false;
    QStringList m_local;
    QStringList m_remote;
    BranchScope m_scope = BranchScope::local;
    bool m_switching = false;
    std::optional<QString> m_error;
    // Bumped whenever the working copy changes: a load for an older one is not stored.
    quint64 m_generation = 0;

    QPointer<GitPopover> m_popover;
    QButtonGroup* m_scopeGroup = nullptr;
    QLineEdit* m_search = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rowsHost = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_newRow = nullptr;
    QWidget* m_divider = nullptr;
    QLineEdit* m_newName = nullptr;
    QPushButton* m_create = nullptr;
    QLabel* m_errorLabel = nullptr;
};

} // namespace quorvel
