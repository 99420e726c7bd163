#pragma once

#include "model/GitHubIssue.h"
#include "model/PlanItem.h"
#include "model/SettingsKeys.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

class Preferences;

enum class IssueTab { open, closed };

// A milestone title or label name chosen as a filter.
struct IssueFilterToken {
    enum class Kind { milestone, label };
    Kind kind = Kind::label;
    QString value;

    // "milestone:v1" / "label:ui": keys menu rows and chips.
    QString id() const;
    bool operator==(const IssueFilterToken&) const = default;
};

QString issueFilterKindRaw(IssueFilterToken::Kind kind);
std::optional<IssueFilterToken::Kind> issueFilterKindFromRaw(const QString& raw);

// The inspector's filter choices.
struct IssueFilterState {
    IssueTab selectedTab = IssueTab::open;
    QString filterQuery;          // live text
    QString debouncedFilterQuery; // what the list filters by
    QSet<QString> selectedMilestones;
    QSet<QString> selectedLabels;
    bool todayFilterActive = false;
};

// Milestone and label selections plus the text query; an empty set passes every issue.
// `foldedQuery` is the query already folded by foldForMatch (empty matches everything).
bool issueMatchesFilters(const GitHubIssue& issue, const QSet<QString>& milestones,
                         const QSet<QString>& labels, const QString& foldedQuery);
bool issueMatchesQuery(const GitHubIssue& issue, const QString& foldedQuery);

struct IssueListResult {
    QList<GitHubIssue> issues;
    QSet<qint64> issueIDs;
    QStringList milestoneTitles;
    QStringList labelNames;
    qint64 todayCount = 0;
};

// Precomputed folds of the issues' titles and bodies, rebuilt when a cache changes, so a
// keystroke folds only the query.
class IssueTextIndex {
public:
    void rebuild(const QList<GitHubIssue>& open, const QList<GitHubIssue>& closed);
    struct Folded {
        QString title;
        QString body; // empty when the issue has none
    };
    // The folded texts by issue id; none when the issue was not indexed.
    const Folded* folded(qint64 issueId) const;

private:
    QHash<qint64, Folded> m_folded;
};

IssueListResult filteredIssues(IssueTab tab, const QList<GitHubIssue>& openIssues,
                               const QList<GitHubIssue>& closedIssues, const QSet<QString>& milestones,
                               const QSet<QString>& labels, const QString& query, bool todayFilterActive,
                               const std::optional<QString>& repoFullName, const QList<PlanItem>& todayItems,
                               const IssueTextIndex* index = nullptr);

// Ascending plain code-point order, case-sensitive.
void sortByCodePoints(QStringList& list);

inline constexpr int kMaxRecentFilterTokens = 20;

// Milestones sorted, then labels sorted.
QList<IssueFilterToken> activeFilterTokens(const IssueFilterState& state);
// A milestone, a label or a non-blank live query; the today filter does not count.
bool hasActiveFilters(const IssueFilterState& state);
// Moves the token to the front, keeping at most 20.
QList<IssueFilterToken> recordRecentFilterToken(QList<IssueFilterToken> recents,
                                                const IssueFilterToken& token);
// Toggles the token in its set; turning it on records it as recent.
void toggleFilterToken(IssueFilterState& state, QList<IssueFilterToken>& recents,
                       const IssueFilterToken& token);
bool isFilterTokenSelected(const IssueFilterState& state, const IssueFilterToken& token);
void removeFilterToken(IssueFilterState& state, const IssueFilterToken& token);
void clearActiveFilters(IssueFilterState& state);
void clearAllFilters(IssueFilterState& state);

// The stored JSON array; anything unreadable (a bad kind, a missing key) gives the empty list.
QList<IssueFilterToken> decodeRecentFilterTokens(const QVariant& stored);
QByteArray encodeRecentFilterTokens(const QList<IssueFilterToken>& tokens);
QList<IssueFilterToken> loadRecentFilterTokens(const Preferences& preferences);
void saveRecentFilterTokens(Preferences& preferences, const QList<IssueFilterToken>& tokens);

// ---- empty state ----
enum class InspectorEmptyState { noProject, noRepository, notConnected, noMatches, emptyTab };
InspectorEmptyState inspectorEmptyState(bool hasProject, bool activeFilters, bool hasRepository,
                                        bool isConnected);

struct EmptyStateText {
    QString title;
    QString symbol;
    QString message;
    enum class Prompt { none, link, sync } prompt = Prompt::none;
};
EmptyStateText emptyStateText(InspectorEmptyState state, IssueTab tab);

// "owner/name" split at "/" with empty pieces dropped; none unless exactly two remain.
std::optional<QPair<QString, QString>> splitRepoFullName(const std::optional<QString>& fullName);
// The body trimmed; empty when absent.
QString trimmedDescription(const GitHubIssue& issue);

} // namespace quorvel
