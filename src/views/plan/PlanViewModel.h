#pragma once

#include "app/MainMenuCommands.h"
#include "model/AgentSession.h"
#include "model/GitHubIssue.h"
#include "model/PlanItem.h"
#include "model/Project.h"
#include "model/SettingsKeys.h"
#include "views/plan/PlanDays.h"
#include "views/plan/PlanSelection.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

class GitHubService;
class PlanDayWatcher;
class Preferences;

// The daily plan of one board window: every stored day's plan (the preferences' "dailyPlans"),
// today's list and its operations, the status-circle action, the session linking and closed-issue
// reconciliation, the keyboard selection, the open inline editor and the search text. Main thread.
//
// Today is the local calendar date (see planDateKey). The plan reads the store once, when it is
// made, and writes the whole map on every change of today's list. A stored value that cannot be
// read is copied aside (unreadableBackupPath) before anything can overwrite it.
//
// Views bind to the signals: plansChanged whenever today's list may differ (a change, or a new
// day), and one signal per piece of screen state.
class PlanViewModel : public QObject, public PlanCommandTarget {
    Q_OBJECT
    Q_PROPERTY(QString filterQuery READ filterQuery WRITE setFilterQuery NOTIFY filterQueryChanged)
    Q_PROPERTY(QString lastCheckedDateKey READ lastCheckedDateKey NOTIFY lastCheckedDateKeyChanged)
public:
    // How long a newly added card stays highlighted.
    static constexpr int kHighlightMilliseconds = 1500;

    struct Options {
        // The clock (tests give a fixed one) and the zone that names the day; without one, the
        // system's zone, read again at every day check (it may change while the app runs).
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        std::optional<QTimeZone> zone;
        // Turn the day at local midnight and after a resume from sleep.
        bool watchDayChanges = true;
    };

    explicit PlanViewModel(Preferences* preferences, QObject* parent = nullptr);
    PlanViewModel(Preferences* preferences, Options options, QObject* parent = nullptr);
    ~PlanViewModel() override;

    // ---- store and day ----
    const PlanMap& plans() const { return m_plans; }
    QString lastCheckedDateKey() const { return m_lastCheckedDateKey; }
    QString dateKey() const;
    QDateTime now() const { return m_options.now(); }
    // The zone the day is named in, as of the last day check.
    const QTimeZone& zone() const { return m_zone; }
    QList<PlanItem> todayItems() const override;
    void setTodayItems(const QList<PlanItem>& items) override;
    // Records a new day (once per day); with carry-over on, a day without a plan takes the
    // unfinished items of the most recent earlier day (closed ones become achieved there).
    void checkForNewDay(const QSet<QString>& closedIssueKeys = {});
    QString unreadableBackupPath() const;
    PlanDayWatcher* dayWatcher() const { return m_dayWatcher; }

    // ---- item operations ----
    void addIssue(const GitHubIssue& issue, const QString& repoFullName);
    void markInProgress(const QUuid& id, const QString& sessionID);
    void markAchieved(const QUuid& id);
    void markFocused(const QUuid& id);
    void updateItemTitle(const QUuid& id, const QString& title);
    void removeItem(const QUuid& id);
    void moveItem(const QUuid& id, int step) override;
    void toggleExpanded(const QUuid& id);
    QList<PlanItem> activeItems() const;
    QList<PlanItem> achievedItems() const;
    QList<PlanItem> filteredItems(const QList<PlanItem>& items) const;
    int focusedCount() const;
    int inProgressCount() const;
    int achievedCount() const;
    std::optional<PlanItem> todayItem(const QUuid& id) const;

    // ---- GitHub: status circle, close, reopen ----
    // Closes the issue of an unfinished item (it becomes achieved) or reopens that of an achieved
    // one (it becomes focused). A failure leaves the item as it was and reports its text.
    QCoro::Task<void> performCircleAction(PlanItem item, GitHubService* gitHub);
    QCoro::Task<void> closeIssue(PlanItem item, GitHubService* gitHub);
    QCoro::Task<void> reopenIssue(PlanItem item, GitHubService* gitHub);

    // ---- automatic passes ----
    // Links today's items to the sessions whose titles mention them, over the monitor's projects as
    // they are (gathering their sessions into one list would copy thousands on every refresh).
    void linkSessionsToItems(
        const QList<Project>& projects, const std::function<QString(const AgentSession&)>& title,
        const std::function<std::optional<QString>(const QString& projectPath)>& repoFullName);
    void syncWithClosedIssues(const QHash<QString, QList<GitHubIssue>>& closedIssues);
    // Achieved items whose issue GitHub lists open again (and no longer closed) go back to today's
    // focus.
    void syncWithOpenIssues(const QHash<QString, QList<GitHubIssue>>& openIssues,
                            const QHash<QString, QList<GitHubIssue>>& closedIssues);
    // The linking pass keeps each session's title while the session's own title fields stay the
    // same; call this when the title source changes otherwise (the coordinator's issue titles or
    // project links).
    void forgetSessionTitles() {
        m_titleMemo.clear();
        m_projectCandidates.clear();
    }

    // ---- screen state ----
    const std::optional<QUuid>& newlyAddedItemID() const { return m_newlyAddedItemID; }
    void setNewlyAddedItemID(const std::optional<QUuid>& id);
    const std::optional<QUuid>& expandedItemID() const { return m_expandedItemID; }
    void setExpandedItemID(const std::optional<QUuid>& id);
    const std::optional<qint64>& expandedBacklogIssueID() const { return m_expandedBacklogIssueID; }
    void setExpandedBacklogIssueID(const std::optional<qint64>& id);
    const QSet<QUuid>& circleLoadingItemIDs() const { return m_circleLoadingItemIDs; }
    // The text of the last failed close or reopen; circleActionFailed is emitted for every
    // failure, so one that repeats the last text is still reported.
    const std::optional<QString>& circleErrorMessage() const { return m_circleErrorMessage; }
    void setCircleErrorMessage(const std::optional<QString>& message);
    const std::optional<QUuid>& circleActionRequestedForID() const { return m_circleActionRequestedForID; }
    void setCircleActionRequestedForID(std::optional<QUuid> id) override;
    QString filterQuery() const { return m_filterQuery; }
    void setFilterQuery(const QString& query);
    const QList<qint64>& backlogIssueIDs() const { return m_backlogIssueIDs; }
    void setBacklogIssueIDs(const QList<qint64>& ids);
    const std::optional<qint64>& backlogAddSelectedIssueID() const { return m_backlogAddSelectedIssueID; }
    void setBacklogAddSelectedIssueID(std::optional<qint64> id) override;

    // ---- keyboard selection ----
    std::optional<QUuid> selectedItemID() const override { return m_selection.itemID; }
    std::optional<PlanSection> selectedSection() const override { return m_selection.section; }
    std::optional<qint64> selectedBacklogIssueID() const override { return m_selection.backlogIssueID; }
    const PlanSelection& selection() const { return m_selection; }
    void setSelection(const PlanSelection& selection);
    // A click on a card or a backlog row.
    void selectItem(const QUuid& id, PlanSection section);
    void selectBacklogIssue(qint64 issueID);
    void moveSelection(int step);
    void cycleSection();

    // ---- the screen's keys; true when the key was used ----
    bool handleDelete();
    bool handleReturn();
    void handleEscape();
    void handleBackgroundTap();

signals:
    void plansChanged();
    void lastCheckedDateKeyChanged();
    void newlyAddedItemIDChanged();
    void expandedChanged();
    void circleLoadingItemIDsChanged();
    void circleErrorMessageChanged();
    void circleActionFailed(const QString& message);
    void circleActionRequestedForIDChanged();
    void filterQueryChanged();
    void backlogIssueIDsChanged();
    void backlogAddSelectedIssueIDChanged();
    void selectionChanged();

private:
    // A session whose title mentions some "#…", with that title.
    struct LinkCandidate {
        AgentSession session;
        QString title;
    };
    bool prepareLinking(qsizetype sessionCount);
    QList<LinkCandidate> linkCandidates(const QList<AgentSession>& sessions,
                                        const std::function<QString(const AgentSession&)>& title);
    void linkCandidatesToItems(
        const QList<LinkCandidate>& candidates,
        const std::function<std::optional<QString>(const QString& projectPath)>& repoFullName);

    // The zone as the system now gives it (unless the options fixed one).
    const QTimeZone& refreshedZone();
    void loadPlans();
    void savePlans();
    void changeToday(const std::function<bool(QList<PlanItem>&)>& change);
    void setCircleLoading(const QUuid& id, bool loading);
    QCoro::Task<void> setIssueState(PlanItem item, GitHubService* gitHub, bool close);

    QPointer<Preferences> m_preferences;
    Options m_options;
    QTimeZone m_zone;
    PlanDayWatcher* m_dayWatcher = nullptr;
    PlanMap m_plans;
    QString m_lastCheckedDateKey;
    PlanSelection m_selection;
    std::optional<QUuid> m_newlyAddedItemID;
    std::optional<QUuid> m_expandedItemID;
    std::optional<qint64> m_expandedBacklogIssueID;
    QSet<QUuid> m_circleLoadingItemIDs;
    std::optional<QString> m_circleErrorMessage;
    std::optional<QUuid> m_circleActionRequestedForID;
    QString m_filterQuery;
    QList<qint64> m_backlogIssueIDs;
    std::optional<qint64> m_backlogAddSelectedIssueID;
    // Titles read by the linking pass, by session id, with the session's title fields they were
    // read from (shared copies: comparing them costs far less than making the title again).
    struct RememberedTitle {
        Provider provider = Provider::claude;
        std::optional<QString> customName;
        std::optional<QString> sessionMemoryTitle;
        std::optional<QString> firstUserMessage;
        QString displayText;
        QString projectPath;
        QString title;
        bool sameFields(const AgentSession& session) const {
            return provider == session.provider && projectPath == session.projectPath &&
                   customName == session.customName && sessionMemoryTitle == session.sessionMemoryTitle &&
                   firstUserMessage == session.firstUserMessage && displayText == session.displayText;
        }
    };
    QHash<QString, RememberedTitle> m_titleMemo;
    // Per project folder, its session list as last read (a shared copy) and its candidates: a
    // project whose list the monitor handed over unchanged is not read again.
    struct ProjectCandidates {
        QList<AgentSession> sessions;
        QList<LinkCandidate> candidates;
    };
    QHash<QString, ProjectCandidates> m_projectCandidates;
    // What the last linking pass read, so an unchanged refresh costs nothing.
    size_t m_linkInputHash = 0;
    bool m_linking = false;
    quint64 m_linkedRevision = 0;
    quint64 m_todayRevision = 1;
};

} // namespace quorvel
