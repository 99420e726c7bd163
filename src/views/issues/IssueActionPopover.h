#pragma once

#include "model/BranchDiffSummary.h"
#include "model/GitHubIssue.h"
#include "model/IssueWorkLink.h"
#include "views/issues/IssueActionItems.h"

#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace quorvel {

class DiffStatsLine;

// The selected issue's popover, beside its row on the leading side: number, linked branch,
// title, description, the branch's diff against its base, badges, then the row's actions. An
// item hides the popover before it acts; every hide (an item, an outside click, Escape)
// reports `dismissed`.
class IssueActionPopover : public QFrame {
    Q_OBJECT
public:
    IssueActionPopover(const GitHubIssue& issue, const std::optional<IssueWorkLink>& link,
                       std::function<void(IssueAction)> onAction, QWidget* parent = nullptr);

    const GitHubIssue& issue() const { return m_issue; }
    const std::optional<IssueWorkLink>& workLink() const { return m_link; }
    // Whether the content would differ for this issue and link (a poll that brings the same keeps it).
    bool shows(const GitHubIssue& issue, const std::optional<IssueWorkLink>& link) const;

    // The diff line: "Loading diff…", the figures of a diff with changed files, or nothing.
    void setDiffLoading();
    void setDiffSummary(const std::optional<BranchDiffSummary>& summary);
    bool isDiffLoading() const { return m_diffLoading; }
    DiffStatsLine* diffStatsLine() const { return m_diffStats; }

    // Beside `rowRect` (global) on its leading side, kept on the screen.
    void showBeside(const QRect& rowRect);

signals:
    void dismissed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    GitHubIssue m_issue;
    std::optional<IssueWorkLink> m_link;
    std::function<void(IssueAction)> m_onAction;
    bool m_diffLoading = false;
    QStackedWidget* m_diffLine = nullptr;
    DiffStatsLine* m_diffStats = nullptr;
};

} // namespace quorvel
