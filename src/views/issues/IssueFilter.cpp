#include "views/issues/IssueFilter.h"

#include "system/Preferences.h"
#include "views/common/TextMatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

namespace quorvel {

QString IssueFilterToken::id() const {
    return issueFilterKindRaw(kind) + QLatin1Char(':') + value;
}

QString issueFilterKindRaw(IssueFilterToken::Kind kind) {
    return kind == IssueFilterToken::Kind::milestone ? QStringLiteral("milestone") : QStringLiteral("label");
}

std::optional<IssueFilterToken::Kind> issueFilterKindFromRaw(const QString& raw) {
    if (raw == QLatin1String("milestone"))
        return IssueFilterToken::Kind::milestone;
    if (raw == QLatin1String("label"))
        return IssueFilterToken::Kind::label;
    return std::nullopt;
}

bool issueMatchesQuery(const GitHubIssue& issue, const QString& foldedQuery) {
    if (foldedQuery.isEmpty())
        return true;
    if (containsFolded(issue.title, foldedQuery))
        return true;
    return issue.body && containsFolded(*issue.body, foldedQuery);
}

namespace {

// Titles and names as compared: canonically equivalent spellings (a precomposed "é" and "e" with a
// combining accent) are one value.
QString canonical(const QString& text) {
    return text.normalized(QString::NormalizationForm_C);
}

IssueFilterToken canonicalToken(IssueFilterToken token) {
    token.value = canonical(token.value);
    return token;
}

bool passesSets(const GitHubIssue& issue, const QSet<QString>& milestones, const QSet<QString>& labels) {
    if (!milestones.isEmpty()) {
        const QString title = issue.milestone ? canonical(issue.milestone->title) : QString();
        if (!milestones.contains(title))
            return false;
    }
    if (!labels.isEmpty()) {
        const bool any =
            std::any_of(issue.labels.begin(), issue.labels.end(),
                        [&](const GitHubIssue::Label& l) { return labels.contains(canonical(l.name)); });
        if (!any)
            return false;
    }
    return true;
}

} // namespace

bool issueMatchesFilters(const GitHubIssue& issue, const QSet<QString>& milestones,
                         const QSet<QString>& labels, const QString& foldedQuery) {
    return passesSets(issue, milestones, labels) && issueMatchesQuery(issue, foldedQuery);
}

void IssueTextIndex::rebuild(const QList<GitHubIssue>& open, const QList<GitHubIssue>& closed) {
    QHash<qint64, Folded> next;
    next.reserve(open.size() + closed.size());
    for (const QList<GitHubIssue>* list : {&open, &closed})
        for (const GitHubIssue& issue : *list) {
            next.insert(issue.id,
                        {foldForMatch(issue.title), issue.body ? foldForMatch(*issue.body) : QString()});
        }
    m_folded = std::move(next);
}

const IssueTextIndex::Folded* IssueTextIndex::folded(qint64 issueId) const {
    const auto it = m_folded.constFind(issueId);
    return it == m_folded.cend() ? nullptr : &*it;
}

void sortByCodePoints(QStringList& list) {
    // QString's operator< compares UTF-16 code units; compare code points so characters beyond
    // the basic plane sort after every basic one.
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        const QList<uint> ua = a.toUcs4();
        const QList<uint> ub = b.toUcs4();
        return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
    });
}

IssueListResult filteredIssues(IssueTab tab, const QList<GitHubIssue>& openIssues,
                               const QList<GitHubIssue>& closedIssues, const QSet<QString>& milestones,
                               const QSet<QString>& labels, const QString& query, bool todayFilterActive,
                               const std::optional<QString>& repoFullName, const QList<PlanItem>& todayItems,
                               const IssueTextIndex* index) {
    IssueListResult result;
    const QList<GitHubIssue>& list = tab == IssueTab::closed ? closedIssues : openIssues;
    const QString foldedQuery = foldForMatch(query);

    QSet<QString> milestoneSet = milestones;
    QSet<QString> labelSet = labels;
    for (const GitHubIssue& issue : list) {
        if (issue.milestone) {
            const QString title = canonical(issue.milestone->title.trimmed());
            if (!title.isEmpty())
                milestoneSet.insert(title);
        }
        for (const GitHubIssue::Label& label : issue.labels) {
            const QString name = canonical(label.name.trimmed());
            if (!name.isEmpty())
                labelSet.insert(name);
        }
    }
    result.milestoneTitles = QStringList(milestoneSet.begin(), milestoneSet.end());
    result.labelNames = QStringList(labelSet.begin(), labelSet.end());
    sortByCodePoints(result.milestoneTitles);
    sortByCodePoints(result.labelNames);

    QSet<qint64> todayNumbers;
    const bool narrowToToday = todayFilterActive && repoFullName.has_value();
    if (repoFullName) {
        for (const PlanItem& item : todayItems) {
            if (item.repoFullName != *repoFullName)
                continue;
            ++result.todayCount;
            if (item.status != PlanItemStatus::achieved)
                todayNumbers.insert(item.issueNumber);
        }
    }

    for (const GitHubIssue& issue : list) {
        if (!passesSets(issue, milestones, labels))
            continue;
        if (!foldedQuery.isEmpty()) {
            const IssueTextIndex::Folded* folded = index ? index->folded(issue.id) : nullptr;
            const bool hit = folded
                                 ? (folded->title.contains(foldedQuery) || folded->body.contains(foldedQuery))
                                 : issueMatchesQuery(issue, foldedQuery);
            if (!hit)
                continue;
        }
        if (narrowToToday && !todayNumbers.contains(issue.number))
            continue;
        result.issues.append(issue);
        result.issueIDs.insert(issue.id);
    }
    return result;
}

// ---- tokens ----

QList<IssueFilterToken> activeFilterTokens(const IssueFilterState& state) {
    QStringList milestones(state.selectedMilestones.begin(), state.selectedMilestones.end());
    QStringList labels(state.selectedLabels.begin(), state.selectedLabels.end());
    sortByCodePoints(milestones);
    sortByCodePoints(labels);
    QList<IssueFilterToken> tokens;
    for (const QString& m : milestones)
        tokens.append({IssueFilterToken::Kind::milestone, m});
    for (const QString& l : labels)
        tokens.append({IssueFilterToken::Kind::label, l});
    return tokens;
}

bool hasActiveFilters(const IssueFilterState& state) {
    return !state.selectedMilestones.isEmpty() || !state.selectedLabels.isEmpty() ||
           !state.filterQuery.trimmed().isEmpty();
}

QList<IssueFilterToken> recordRecentFilterToken(QList<IssueFilterToken> recents,
                                                const IssueFilterToken& added) {
    const IssueFilterToken token = canonicalToken(added);
    recents.removeIf([&](const IssueFilterToken& t) { return canonicalToken(t) == token; });
    recents.prepend(token);
    if (recents.size() > kMaxRecentFilterTokens)
        recents.resize(kMaxRecentFilterTokens);
    return recents;
}

namespace {
QSet<QString>& setFor(IssueFilterState& state, IssueFilterToken::Kind kind) {
    return kind == IssueFilterToken::Kind::milestone ? state.selectedMilestones : state.selectedLabels;
}
} // namespace

void toggleFilterToken(IssueFilterState& state, QList<IssueFilterToken>& recents,
                       const IssueFilterToken& given) {
    const IssueFilterToken token = canonicalToken(given);
    QSet<QString>& set = setFor(state, token.kind);
    if (set.remove(token.value))
        return;
    set.insert(token.value);
    recents = recordRecentFilterToken(recents, token);
}

bool isFilterTokenSelected(const IssueFilterState& state, const IssueFilterToken& token) {
    const QString value = canonical(token.value);
    return token.kind == IssueFilterToken::Kind::milestone ? state.selectedMilestones.contains(value)
                                                           : state.selectedLabels.contains(value);
}

void removeFilterToken(IssueFilterState& state, const IssueFilterToken& token) {
    setFor(state, token.kind).remove(canonical(token.value));
}

void clearActiveFilters(IssueFilterState& state) {
    state.selectedMilestones.clear();
    state.selectedLabels.clear();
    state.filterQuery.clear();
}

void clearAllFilters(IssueFilterState& state) {
    clearActiveFilters(state);
    state.todayFilterActive = false;
}

QList<IssueFilterToken> decodeRecentFilterTokens(const QVariant& stored) {
    QByteArray data;
    if (stored.typeId() == QMetaType::QByteArray || stored.typeId() == QMetaType::QString)
        data = stored.toByteArray();
    QJsonArray array;
    if (!data.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(data);
        if (!doc.isArray())
            return {};
        array = doc.array();
    } else if (stored.typeId() == QMetaType::QVariantList) {
        array = QJsonArray::fromVariantList(stored.toList());
    } else {
        return {};
    }
    QList<IssueFilterToken> tokens;
    for (const QJsonValue& value : std::as_const(array)) {
        if (!value.isObject())
            return {};
        const QJsonObject object = value.toObject();
        const QJsonValue kind = object.value(QStringLiteral("kind"));
        const QJsonValue text = object.value(QStringLiteral("value"));
        if (!kind.isString() || !text.isString())
            return {};
        const auto decodedKind = issueFilterKindFromRaw(kind.toString());
        if (!decodedKind)
            return {};
        tokens.append(canonicalToken({*decodedKind, text.toString()}));
    }
    return tokens;
}

QByteArray encodeRecentFilterTokens(const QList<IssueFilterToken>& tokens) {
    QJsonArray array;
    for (const IssueFilterToken& token : tokens)
        array.append(QJsonObject{{QStringLiteral("kind"), issueFilterKindRaw(token.kind)},
                                 {QStringLiteral("value"), token.value}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QList<IssueFilterToken> loadRecentFilterTokens(const Preferences& preferences) {
    return decodeRecentFilterTokens(preferences.value(QString::fromLatin1(kRecentFilterTokensKey)));
}

void saveRecentFilterTokens(Preferences& preferences, const QList<IssueFilterToken>& tokens) {
    // Stored as the JSON text, like "issueWorkLinks".
    preferences.setValue(QString::fromLatin1(kRecentFilterTokensKey),
                         QString::fromUtf8(encodeRecentFilterTokens(tokens)));
}

// ---- empty state ----

InspectorEmptyState inspectorEmptyState(bool hasProject, bool activeFilters, bool hasRepository,
                                        bool isConnected) {
    if (!hasProject)
        return InspectorEmptyState::noProject;
    if (activeFilters)
        return InspectorEmptyState::noMatches;
    if (!hasRepository)
        return InspectorEmptyState::noRepository;
    if (!isConnected)
        return InspectorEmptyState::notConnected;
    return InspectorEmptyState::emptyTab;
}

EmptyStateText emptyStateText(InspectorEmptyState state, IssueTab tab) {
    const QString tabSymbol = tab == IssueTab::open ? QStringLiteral("smallcircle.filled.circle")
                                                    : QStringLiteral("checkmark.circle");
    using P = EmptyStateText::Prompt;
    switch (state) {
    case InspectorEmptyState::noProject:
        return {QStringLiteral("No Project Selected"), QStringLiteral("folder.badge.questionmark"),
                QStringLiteral("Select a session to see project issues."), P::none};
    case InspectorEmptyState::noRepository:
        return {QStringLiteral("No Repository Linked"), QStringLiteral("link.badge.plus"),
                QStringLiteral("This project isn't linked to a GitHub repository yet."), P::link};
    case InspectorEmptyState::notConnected:
        return {QStringLiteral("GitHub Not Connected"),
                QStringLiteral("person.crop.circle.badge.exclamationmark"),
                QStringLiteral("Sign in to GitHub in Settings to view issues."), P::none};
    case InspectorEmptyState::noMatches:
        return {QStringLiteral("No Matching Issues"), tabSymbol,
                QStringLiteral("Try a different label, milestone, or search filter."), P::none};
    case InspectorEmptyState::emptyTab:
        break;
    }
    if (tab == IssueTab::open)
        return {QStringLiteral("No Open Issues"), tabSymbol,
                QStringLiteral("Use the field below to create one."), P::sync};
    return {QStringLiteral("No Closed Issues"), tabSymbol,
            QStringLiteral("Recently closed issues will appear here."), P::sync};
}

std::optional<QPair<QString, QString>> splitRepoFullName(const std::optional<QString>& fullName) {
    if (!fullName)
        return std::nullopt;
    const QStringList parts = fullName->split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return std::nullopt;
    return QPair<QString, QString>{parts.at(0), parts.at(1)};
}

QString trimmedDescription(const GitHubIssue& issue) {
    return issue.body ? issue.body->trimmed() : QString();
}

} // namespace quorvel
