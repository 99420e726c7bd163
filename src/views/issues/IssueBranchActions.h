#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace quorvel {

// Puts the working copy at `directory` on `branch` unless it is on it already. True when a
// checkout ran; the checkout's failure (a local change in the way, no such branch) is thrown.
// The name never reaches git as an option, whatever a link or git itself handed us.
QCoro::Task<bool> checkoutUnlessOn(QString branch, QString directory);

// The row's "Switch to Branch": switches, then tells the coordinator (`onBranchChanged`) also
// when nothing had to move. Throws the checkout's failure for the pane's alert, without a notice.
QCoro::Task<void> switchToIssueBranch(QString branch, QString directory,
                                      std::function<void(const QString& branch)> onBranchChanged);

// The first step of "Go to Session": like the switch, but a failure is only written to standard
// output and a branch already checked out sends no notice. Never throws.
QCoro::Task<void> switchToIssueBranchLeniently(QString branch, QString directory,
                                               std::function<void(const QString& branch)> onBranchChanged);

} // namespace quorvel
