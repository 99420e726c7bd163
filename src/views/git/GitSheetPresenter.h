#pragma once

#include <QString>

class QDialog;
class QWidget;

namespace quorvel {

class GitActionsState;
class MenuBarViewModel;

// The git sheets as the board presents them from its git actions state: each built from the
// state's proposals with the operation it runs. A successful operation sets the sheet's success
// flag in the state before the sheet closes; the board shows the banner once it has gone.
namespace gitsheets {

// Commits and pushes in `directory` (the selection's folder when the sheet opens).
QDialog* commitAndPush(QWidget* parent, MenuBarViewModel* coordinator, GitActionsState* state,
                       const QString& directory);
// Merges origin's default branch in `directory`; a conflict raises the "Merge Conflict" alert
// once the sheet has gone.
QDialog* mergeDefaultBranch(QWidget* parent, MenuBarViewModel* coordinator, GitActionsState* state,
                            const QString& directory);
// Pushes in the folder captured when "Create PR" was pressed, creates the pull request and opens
// it in the browser.
QDialog* createPullRequest(QWidget* parent, MenuBarViewModel* coordinator, GitActionsState* state);

} // namespace gitsheets
} // namespace quorvel
