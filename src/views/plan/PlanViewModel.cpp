#include "views/plan/PlanViewModel.h"

#include "github/GitHubService.h"
#include "model/StoredValues.h"
#include "system/AtomicFileWrite.h"
#include "system/Preferences.h"
#include "views/common/ErrorDescription.h"
#include "views/plan/PlanDayWatcher.h"
#include "views/plan/PlanItemLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

namespace quorvel {

PlanViewModel::PlanViewModel(Preferences* preferences, QObject* parent)
    : PlanViewModel(preferences, Options{}, parent) {}

PlanViewModel::PlanViewModel(Preferences* preferences, Options options, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_options(std::move(options))
    , m_zone(m_options.zone.value_or(QTimeZone::systemTimeZone())) {
    loadPlans();
    checkForNewDay({});
    if (prunePlans(m_plans, now(), m_zone))
        savePlans();
    if (m_options.watchDayChanges) {
        m_dayWatcher = new PlanDayWatcher(
            m_options.now, [this] { return refreshedZone(); }, this);
        connect(m_dayWatcher, &PlanDayWatcher::dayMayHaveChanged, this, [this] { checkForNewDay({}); });
    }
}

PlanViewModel::~PlanViewModel() = default;

// ---- store and day ----

QString PlanViewModel::dateKey() const {
    return planDateKey(now(), m_zone);
}

const QTimeZone& PlanViewModel::refreshedZone() {
    if (!m_options.zone) {
        QTimeZone system = QTimeZone::systemTimeZone();
        if (system.isValid() && system != m_zone)
            m_zone = std::move(system);
    }
    return m_zone;
}

QList<PlanItem> PlanViewModel::todayItems() const {
    const auto it = m_plans.constFind(dateKey());
    return it == m_plans.constEnd() ? QList<PlanItem>{} : it->items;
}

void PlanViewModel::setTodayItems(const QList<PlanItem>& items) {
    const QString key = dateKey();
    auto it = m_plans.find(key);
    if (it != m_plans.end())
        it->items = items;
    else
        m_plans.insert(key, DailyPlan{key, items});
    ++m_todayRevision;
    savePlans();
    emit plansChanged();
}

void PlanViewModel::changeToday(const std::function<bool(QList<PlanItem>&)>& change) {
    QList<PlanItem> items = todayItems();
    if (change(items))
        setTodayItems(items);
}

void PlanViewModel::checkForNewDay(const QSet<QString>& closedIssueKeys) {
    // A new zone may name another date for the same moment.
    refreshedZone();
    const QString key = dateKey();
    if (key == m_lastCheckedDateKey)
        return;
    const bool firstCheck = m_lastCheckedDateKey.isEmpty();
    m_lastCheckedDateKey = key;
    emit lastCheckedDateKeyChanged();
    if (!m_plans.contains(key) && m_preferences &&
        m_preferences->boolean(QLatin1String(kPlanCarryOverKey), false) &&
        carryOverItems(m_plans, key, closedIssueKeys, now())) {
        savePlans();
    }
    ++m_todayRevision;
    // The screen shows the new day's list.
    if (!firstCheck || m_plans.contains(key))
        emit plansChanged();
}

QString PlanViewModel::unreadableBackupPath() const {
    const QString folder =
        m_preferences ? QFileInfo(m_preferences->filePath()).absolutePath() : QDir::tempPath();
    return folder + QStringLiteral("/dailyPlans.unreadable.json");
}

void PlanViewModel::loadPlans() {
    if (!m_preferences || !m_preferences->contains(QLatin1String(kDailyPlansKey)))
        return;
    const QVariant stored = m_preferences->value(QLatin1String(kDailyPlansKey));
    if (auto plans = decodePlans(stored)) {
        m_plans = *plans;
        return;
    }
    // The next save writes the whole map over the stored value: keep what could not be read.
    const QByteArray bytes = storedJsonBytes(stored);
    QString path = unreadableBackupPath();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const bool same = existing.readAll() == bytes;
        existing.close();
        if (same)
            return;
        path = path.chopped(5) + QLatin1Char('-') +
               QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
               QStringLiteral(".json");
    }
    if (const auto failure = writeFileAtomically(path, bytes))
        qWarning("Unreadable plans could not be kept in %s: %s", qUtf8Printable(path),
                 qUtf8Printable(*failure));
}

void PlanViewModel::savePlans() {
    if (m_preferences)
        m_preferences->setValue(QLatin1String(kDailyPlansKey), encodePlans(m_plans));
}

// ---- item operations ----

void PlanViewModel::addIssue(const GitHubIssue& issue, const QString& repoFullName) {
    const QString key = planIssueKey(repoFullName, issue.number);
    QList<PlanItem> items = todayItems();
    if (std::any_of(items.cbegin(), items.cend(),
                    [&](const PlanItem& item) { return item.issueKey() == key; }))
        return;
    const PlanItem item = makePlanItem(issue, repoFullName, now());
    items.append(item);
    setTodayItems(items);
    setNewlyAddedItemID(item.id);
}

namespace {

PlanItem* findItem(QList<PlanItem>& items, const QUuid& id) {
    const auto it =
        std::find_if(items.begin(), items.end(), [&](const PlanItem& item) { return item.id == id; });
    return it == items.end() ? nullptr : &*it;
}

} // namespace

void PlanViewModel::markInProgress(const QUuid& id, const QString& sessionID) {
    changeToday([&](QList<PlanItem>& items) {
        PlanItem* item = findItem(items, id);
        if (!item)
            return false;
        item->status = PlanItemStatus::inProgress;
        item->linkedSessionIDs.insert(sessionID);
        return true;
    });
}

void PlanViewModel::markAchieved(const QUuid& id) {
    changeToday([&](QList<PlanItem>& items) {
        PlanItem* item = findItem(items, id);
        if (!item)
            return false;
        item->status = PlanItemStatus::achieved;
        item->achievedAt = now();
        return true;
    });
}

void PlanViewModel::markFocused(const QUuid& id) {
    changeToday([&](QList<PlanItem>& items) {
        PlanItem* item = findItem(items, id);
        if (!item)
            return false;
        item->status = PlanItemStatus::focused;
        item->achievedAt.reset();
        return true;
    });
}

void PlanViewModel::updateItemTitle(const QUuid& id, const QString& title) {
    changeToday([&](QList<PlanItem>& items) {
        PlanItem* item = findItem(items, id);
        if (!item || item->issueTitle == title)
            return false;
        item->issueTitle = title;
        return true;
    });
}

void PlanViewModel::removeItem(const QUuid& id) {
    changeToday([&](QList<PlanItem>& items) {
        items.removeIf([&](const PlanItem& item) { return item.id == id; });
        return true;
    });
}

void PlanViewModel::moveItem(const QUuid& id, int step) {
    if (auto moved = movePlanItem(todayItems(), id, step))
        setTodayItems(*moved);
}

void PlanViewModel::toggleExpanded(const QUuid& id) {
    setExpandedBacklogIssueID(std::nullopt);
    setExpandedItemID(m_expandedItemID == id ? std::nullopt : std::optional<QUuid>(id));
}

QList<PlanItem> PlanViewModel::activeItems() const {
    return activePlanItems(todayItems());
}

QList<PlanItem> PlanViewModel::achievedItems() const {
    return achievedPlanItems(todayItems());
}

QList<PlanItem> PlanViewModel::filteredItems(const QList<PlanItem>& items) const {
    return filterPlanItems(items, m_filterQuery);
}

namespace {
int countOf(const QList<PlanItem>& items, PlanItemStatus status) {
    return static_cast<int>(std::count_if(items.cbegin(), items.cend(),
                                          [&](const PlanItem& item) { return item.status == status; }));
}
} // namespace

int PlanViewModel::focusedCount() const {
    return countOf(todayItems(), PlanItemStatus::focused);
}

int PlanViewModel::inProgressCount() const {
    return countOf(todayItems(), PlanItemStatus::inProgress);
}

int PlanViewModel::achievedCount() const {
    return countOf(todayItems(), PlanItemStatus::achieved);
}

std::optional<PlanItem> PlanViewModel::todayItem(const QUuid& id) const {
    for (const PlanItem& item : todayItems())
        if (item.id == id)
            return item;
    return std::nullopt;
}

// ---- GitHub ----

QCoro::Task<void> PlanViewModel::performCircleAction(PlanItem item, GitHubService* gitHub) {
    const bool close = item.status != PlanItemStatus::achieved;
    co_await setIssueState(item, gitHub, close);
}

QCoro::Task<void> PlanViewModel::closeIssue(PlanItem item, GitHubService* gitHub) {
    co_await setIssueState(item, gitHub, true);
}

QCoro::Task<void> PlanViewModel::reopenIssue(PlanItem item, GitHubService* gitHub) {
    co_await setIssueState(item, gitHub, false);
}

QCoro::Task<void> PlanViewModel::setIssueState(PlanItem item, GitHubService* gitHub, bool close) {
    const auto names = splitRepoFullName(item.repoFullName);
    if (!names || !gitHub)
        co_return;
    QPointer<PlanViewModel> self(this);
    QPointer<GitHubService> service(gitHub);
    const QUuid id = item.id;
    setCircleLoading(id, true);
    std::optional<QString> failure;
    try {
        QString owner = names->first;
        QString repo = names->second;
        qint64 number = item.issueNumber;
        if (close)
            co_await service->closeIssue(owner, repo, number);
        else
            co_await service->reopenIssue(owner, repo, number);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        setCircleErrorMessage(*failure);
        emit circleActionFailed(*failure);
    } else if (close) {
        markAchieved(id);
    } else {
        markFocused(id);
    }
    setCircleLoading(id, false);
}

void PlanViewModel::setCircleLoading(const QUuid& id, bool loading) {
    if (loading == m_circleLoadingItemIDs.contains(id))
        return;
    if (loading)
        m_circleLoadingItemIDs.insert(id);
    else
        m_circleLoadingItemIDs.remove(id);
    emit circleLoadingItemIDsChanged();
}

// ---- automatic passes ----

void PlanViewModel::linkSessionsToItems(
    const QList<Project>& projects, const std::function<QString(const AgentSession&)>& title,
    const std::function<std::optional<QString>(const QString& projectPath)>& repoFullName) {
    // Storing a link changes the plan, which asks for another pass: this one is enough.
    if (m_linking)
        return;
    const QScopedValueRollback linking(m_linking, true);
    qsizetype count = 0;
    for (const Project& project : projects)
        count += project.sessions.size();
    if (!prepareLinking(count))
        return;
    QList<LinkCandidate> candidates;
    QSet<QString> seen;
    for (const Project& project : projects) {
        seen.insert(project.path);
        auto known = m_projectCandidates.find(project.path);
        if (known == m_projectCandidates.end() || !known->sessions.isSharedWith(project.sessions))
            known = m_projectCandidates.insert(
                project.path, ProjectCandidates{project.sessions, linkCandidates(project.sessions, title)});
        candidates.append(known->candidates);
    }
    for (auto it = m_projectCandidates.begin(); it != m_projectCandidates.end();)
        it = seen.contains(it.key()) ? std::next(it) : m_projectCandidates.erase(it);
    linkCandidatesToItems(candidates, repoFullName);
}

bool PlanViewModel::prepareLinking(qsizetype sessionCount) {
    if (todayItems().isEmpty())
        return false;
    if (dateKey() != m_lastCheckedDateKey || m_titleMemo.size() > 2 * sessionCount + 64)
        forgetSessionTitles();
    return true;
}

QList<PlanViewModel::LinkCandidate>
PlanViewModel::linkCandidates(const QList<AgentSession>& sessions,
                              const std::function<QString(const AgentSession&)>& title) {
    QList<LinkCandidate> candidates;
    for (const AgentSession& session : sessions) {
        // Titles are not cheap to make (thousands of sessions on every refresh): a session whose
        // own title fields are unchanged keeps the title read before.
        RememberedTitle& remembered = m_titleMemo[session.id];
        if (remembered.title.isNull() || !remembered.sameFields(session)) {
            remembered = RememberedTitle{session.provider,
                                         session.customName,
                                         session.sessionMemoryTitle,
                                         session.firstUserMessage,
                                         session.displayText,
                                         session.projectPath,
                                         title(session)};
            if (remembered.title.isNull())
                remembered.title = QLatin1String("");
        }
        if (remembered.title.contains(QLatin1Char('#')))
            candidates.append({session, remembered.title});
    }
    return candidates;
}

void PlanViewModel::linkCandidatesToItems(
    const QList<LinkCandidate>& candidates,
    const std::function<std::optional<QString>(const QString& projectPath)>& repoFullName) {
    const QList<PlanItem> items = todayItems();
    QSet<qint64> planned;
    for (const PlanItem& item : items)
        planned.insert(item.issueNumber);
    // Only sessions that mention a planned issue matter, and each project's repository is asked
    // once: a refresh that changed none of them costs no more than reading the titles.
    static const QRegularExpression mention(QStringLiteral("#(\\d+)"));
    QList<AgentSession> mentioning;
    QList<QString> titles;
    QHash<QString, std::optional<QString>> repos;
    size_t hash = qHash(dateKey());
    for (const LinkCandidate& candidate : candidates) {
        const AgentSession& session = candidate.session;
        const QString& text = candidate.title;
        bool mentionsPlanned = false;
        for (auto matches = mention.globalMatch(text); matches.hasNext() && !mentionsPlanned;) {
            bool ok = false;
            const qint64 number = matches.next().captured(1).toLongLong(&ok);
            mentionsPlanned = ok && planned.contains(number);
        }
        if (!mentionsPlanned)
            continue;
        auto repo = repos.constFind(session.projectPath);
        if (repo == repos.constEnd())
            repo = repos.insert(session.projectPath, repoFullName(session.projectPath));
        hash = qHashMulti(hash, session.id, session.projectPath, text, repo->value_or(QString()));
        mentioning.append(session);
        titles.append(text);
    }
    if (hash == m_linkInputHash && m_linkedRevision == m_todayRevision)
        return;
    m_linkInputHash = hash;
    auto knownRepo = [&repos](const QString& path) { return repos.value(path); };
    if (auto linked = linkSessionsToPlanItems(items, mentioning, titles, knownRepo))
        setTodayItems(*linked);
    m_linkedRevision = m_todayRevision;
}

void PlanViewModel::syncWithClosedIssues(const QHash<QString, QList<GitHubIssue>>& closedIssues) {
    if (auto reconciled = reconcilePlanItems(todayItems(), closedIssues, now(), m_zone))
        setTodayItems(*reconciled);
}

void PlanViewModel::syncWithOpenIssues(const QHash<QString, QList<GitHubIssue>>& openIssues,
                                       const QHash<QString, QList<GitHubIssue>>& closedIssues) {
    if (auto reopened = reopenPlanItems(todayItems(), openIssues, closedIssues))
        setTodayItems(*reopened);
}

// ---- screen state ----

void PlanViewModel::setNewlyAddedItemID(const std::optional<QUuid>& id) {
    if (id == m_newlyAddedItemID)
        return;
    m_newlyAddedItemID = id;
    emit newlyAddedItemIDChanged();
    // The highlight ends after a moment, whatever item it then names, also when the screen has gone.
    if (id)
        QTimer::singleShot(kHighlightMilliseconds, this, [this] { setNewlyAddedItemID(std::nullopt); });
}

void PlanViewModel::setExpandedItemID(const std::optional<QUuid>& id) {
    if (id == m_expandedItemID)
        return;
    m_expandedItemID = id;
    emit expandedChanged();
}

void PlanViewModel::setExpandedBacklogIssueID(const std::optional<qint64>& id) {
    if (id == m_expandedBacklogIssueID)
        return;
    m_expandedBacklogIssueID = id;
    emit expandedChanged();
}

void PlanViewModel::setCircleErrorMessage(const std::optional<QString>& message) {
    if (message == m_circleErrorMessage)
        return;
    m_circleErrorMessage = message;
    emit circleErrorMessageChanged();
}

void PlanViewModel::setCircleActionRequestedForID(std::optional<QUuid> id) {
    if (id == m_circleActionRequestedForID)
        return;
    m_circleActionRequestedForID = id;
    emit circleActionRequestedForIDChanged();
}

void PlanViewModel::setFilterQuery(const QString& query) {
    if (query == m_filterQuery)
        return;
    m_filterQuery = query;
    emit filterQueryChanged();
}

void PlanViewModel::setBacklogIssueIDs(const QList<qint64>& ids) {
    if (ids == m_backlogIssueIDs)
        return;
    m_backlogIssueIDs = ids;
    emit backlogIssueIDsChanged();
}

void PlanViewModel::setBacklogAddSelectedIssueID(std::optional<qint64> id) {
    if (id == m_backlogAddSelectedIssueID)
        return;
    m_backlogAddSelectedIssueID = id;
    emit backlogAddSelectedIssueIDChanged();
}

// ---- keyboard selection ----

void PlanViewModel::setSelection(const PlanSelection& selection) {
    if (selection == m_selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

void PlanViewModel::selectItem(const QUuid& id, PlanSection section) {
    setSelection({id, std::nullopt, section});
}

void PlanViewModel::selectBacklogIssue(qint64 issueID) {
    setSelection({std::nullopt, issueID, PlanSection::backlog});
}

namespace {
QList<QUuid> idsOf(const QList<PlanItem>& items) {
    QList<QUuid> ids;
    ids.reserve(items.size());
    for (const PlanItem& item : items)
        ids.append(item.id);
    return ids;
}
} // namespace

void PlanViewModel::moveSelection(int step) {
    if (m_expandedItemID || m_expandedBacklogIssueID) {
        setExpandedItemID(std::nullopt);
        setExpandedBacklogIssueID(std::nullopt);
        return;
    }
    const PlanSelectionRows rows{idsOf(filteredItems(activeItems())), idsOf(filteredItems(achievedItems())),
                                 m_backlogIssueIDs};
    if (auto moved = movedPlanSelection(m_selection, rows, step))
        setSelection(*moved);
}

void PlanViewModel::cycleSection() {
    setSelection(cycledPlanSection(m_selection));
}

bool PlanViewModel::handleDelete() {
    if (m_selection.section != PlanSection::active || !m_selection.itemID)
        return false;
    const auto item = todayItem(*m_selection.itemID);
    if (!item || item->status != PlanItemStatus::focused)
        return false;
    removeItem(item->id);
    return true;
}

bool PlanViewModel::handleReturn() {
    if (m_selection.section == PlanSection::backlog) {
        if (!m_selection.backlogIssueID)
            return false;
        setExpandedItemID(std::nullopt);
        setExpandedBacklogIssueID(m_expandedBacklogIssueID == m_selection.backlogIssueID
                                      ? std::nullopt
                                      : m_selection.backlogIssueID);
        return true;
    }
    if (!m_selection.itemID)
        return false;
    toggleExpanded(*m_selection.itemID);
    return true;
}

void PlanViewModel::handleEscape() {
    if (m_expandedItemID || m_expandedBacklogIssueID) {
        setExpandedItemID(std::nullopt);
        setExpandedBacklogIssueID(std::nullopt);
        return;
    }
    setSelection({});
}

void PlanViewModel::handleBackgroundTap() {
    if (!m_expandedItemID)
        return;
    setExpandedItemID(std::nullopt);
    setExpandedBacklogIssueID(std::nullopt);
}

} // namespace quorvel
