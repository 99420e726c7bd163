#pragma once

#include "model/BoardMode.h"
#include "model/GitHubIssue.h"
#include "model/GitHubPR.h"

#include <QList>
#include <QString>
#include <QToolBar>

#include <optional>

class QAction;
class QHBoxLayout;
class QToolButton;

namespace quorvel {

// The board window's toolbar. In Sessions mode: the git items (a slot the git toolbar fills),
// Run, and the links to the project's issue and open pull requests. In Plan mode exactly
// "Add Issue" and the calendar toggle.
class BoardToolbar : public QToolBar {
    Q_OBJECT
public:
    struct State {
        BoardMode mode = BoardMode::sessions;
        bool hasProject = false;
        QString runPresetLabel;
        std::optional<GitHubIssue> issue;
        QList<GitHubPR> pullRequests;
        bool showCalendarPane = true;
    };

    explicit BoardToolbar(QWidget* parent = nullptr);

    void apply(const State& state);
    QSize sizeHint() const override;

    // Where the git toolbar places its items (fetch, pull, push, commit, merge, pull request, the
    // diff badges, the branch picker and the "Open in" buttons).
    QWidget* gitItemsSlot() const { return m_gitItems; }
    QAction* runAction() const { return m_run; }
    QAction* addIssueAction() const { return m_addIssue; }
    QAction* calendarAction() const { return m_calendar; }
    QWidget* linksArea() const { return m_links; }

signals:
    void runRequested();
    void openLinkRequested(const QString& url);
    void addIssueRequested();
    void calendarToggleRequested();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* addButton(QAction* action);
    void rebuildLinks(const State& state);

    QWidget* m_gitItems;
    QAction* m_gitItemsAction;
    QAction* m_run;
    QWidget* m_links;
    QHBoxLayout* m_linksLayout;
    QAction* m_linksAction;
    QAction* m_addIssue;
    QAction* m_calendar;
    State m_state;
    std::optional<GitHubIssue> m_shownIssue;
    QList<GitHubPR> m_shownPullRequests;
};

} // namespace quorvel
