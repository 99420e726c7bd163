#pragma once

#include "views/plan/backlog/BacklogData.h"
#include "views/plan/cards/IssueEditSession.h"
#include "views/plan/cards/PlanViewServices.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;

namespace quorvel {

class BacklogExpandedRow;
class BacklogListView;
class BacklogPillsView;
class EmptyState;

// The backlog under today's plan: a "Backlog" header, the repository pills and the open issues of
// the linked repositories that are not planned today, or an empty state. It takes the plan's state
// through its setters and reports what the user asks for through its signals; the plan screen
// carries both ways. It derives the backlog when the issues, today's items, the linked
// repositories, the search text or the selected pill change (never while painting) and updates
// only the rows that changed. Plan cards dropped anywhere on it leave today's plan.
class PlanBacklogSection : public QWidget {
    Q_OBJECT
public:
    explicit PlanBacklogSection(PlanViewServices services, QWidget* parent = nullptr);
    ~PlanBacklogSection() override;

    // ---- the plan's state ----
    void setTodayItems(const QList<PlanItem>& items);
    void setFilterQuery(const QString& query);
    void setSelectedIssueID(std::optional<qint64> issueID);
    void setExpandedIssueID(std::optional<qint64> issueID);

    // ---- the backlog's own ----
    std::optional<QString> selectedRepo() const { return m_selectedRepo; }
    void setSelectedRepo(const std::optional<QString>& repoFullName);
    const BacklogData& data() const { return m_data; }
    const QList<qint64>& identifiers() const { return m_data.identifiers; }
    // Adds the shown issue with this id (the plan's "Advance Item" on a backlog row); false, adding
    // nothing, when no shown row has it.
    bool addSelectedIssue(qint64 issueID);
    // The row's context menu, opened from the keyboard over the row; false when no row shows it.
    bool showContextMenuFor(qint64 issueID);
    // Where the row showing this issue sits in the section, if one shows it.
    std::optional<QRect> rowGeometry(qint64 issueID) const;

    BacklogListView* listView() const { return m_list; }
    BacklogPillsView* pillsView() const { return m_pills; }
    EmptyState* emptyState() const { return m_empty; }
    QLabel* noMatchLabel() const { return m_noMatch; }
    BacklogExpandedRow* expandedRow() const;
    IssueEditSession* sessionFor(qint64 issueID) const { return m_sessions.value(issueID); }

    // A card dropped here: the items that stay today (the plan stores them).
    bool handleDrop(const QList<PlanDragItem>& drops);

signals:
    // The shown issues' ids in order, when they change (and when the section is shown).
    void backlogIssueIDsChanged(const QList<qint64>& issueIDs);
    // A click on a row: the plan moves its keyboard selection to the backlog and this issue.
    void selectRequested(qint64 issueID);
    // A double click or the editor's close: the plan toggles which backlog row is open.
    void toggleExpandRequested(qint64 issueID);
    // The add controls and "Add to Today's Focus".
    void addIssueRequested(const GitHubIssue& issue, const QString& repoFullName);
    // Cards dropped on the backlog left today's plan: these are today's items now.
    void todayItemsChangeRequested(const QList<PlanItem>& items);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refreshRepos();
    void regather();
    void refilter();
    void applyRows();
    void syncExpandedRow();
    void keepKeysFrom(QWidget* leaving);
    void showContextMenu(qint64 issueID, const QPoint& globalPos);
    const BacklogEntry* shownEntry(qint64 issueID) const;
    IssueEditSession* sessionForEntry(const BacklogEntry& entry);
    void publishIdentifiers(bool force);

    PlanViewServices m_services;
    QList<MonitoredRepo> m_repos;
    QHash<QString, QColor> m_repoColors;
    QList<PlanItem> m_todayItems;
    QString m_query;
    std::optional<QString> m_selectedRepo;
    std::optional<qint64> m_selectedID;
    std::optional<qint64> m_expandedID;
    BacklogEntries m_gathered;
    BacklogData m_data;
    std::optional<QList<qint64>> m_published;
    // Working copies of rows opened for editing, kept while their issue is in the backlog.
    QHash<qint64, QPointer<IssueEditSession>> m_sessions;
    // Rows that have an editor widget over them.
    QSet<qint64> m_openRows;

    BacklogPillsView* m_pills;
    BacklogListView* m_list;
    QLabel* m_noMatch;
    EmptyState* m_empty;
};

} // namespace quorvel
