#include "views/issues/IssueEditing.h"

#include "views/issues/IssueFilter.h"

namespace quorvel {

namespace {

QSet<QString> labelNames(const GitHubIssue& issue) {
    QSet<QString> names;
    for (const GitHubIssue::Label& label : issue.labels)
        names.insert(label.name);
    return names;
}

std::optional<qint64> milestoneNumber(const GitHubIssue& issue) {
    return issue.milestone ? std::optional<qint64>(issue.milestone->number) : std::nullopt;
}

} // namespace

IssueDraft draftFromIssue(const GitHubIssue& issue) {
    return {issue.title, issue.body.value_or(QString()), milestoneNumber(issue), labelNames(issue)};
}

bool draftHasChanges(const IssueDraft& draft, const GitHubIssue& issue) {
    return draft.title.trimmed() != issue.title || draft.body.trimmed() != trimmedDescription(issue) ||
           draft.milestoneNumber != milestoneNumber(issue) || draft.labelNames != labelNames(issue);
}

IssueSaveArguments editSaveArguments(const IssueDraft& draft, const GitHubIssue& original) {
    IssueSaveArguments args;
    const QString title = draft.title.trimmed();
    if (title != original.title)
        args.title = title;
    const QString body = draft.body.trimmed();
    if (body != trimmedDescription(original))
        args.body = body; // "" when the user cleared it
    if (draft.labelNames != labelNames(original))
        args.labels = QStringList(draft.labelNames.begin(), draft.labelNames.end());
    const std::optional<qint64> before = milestoneNumber(original);
    if (draft.milestoneNumber != before) {
        args.milestone = draft.milestoneNumber;
        args.clearMilestone = before.has_value() && !draft.milestoneNumber.has_value();
    }
    return args;
}

IssueSaveArguments createSaveArguments(const IssueDraft& draft, const QString& repoFullName) {
    IssueSaveArguments args;
    args.repoFullName = repoFullName;
    args.title = draft.title.trimmed();
    const QString body = draft.body.trimmed();
    if (!body.isEmpty())
        args.body = body;
    if (!draft.labelNames.isEmpty())
        args.labels = QStringList(draft.labelNames.begin(), draft.labelNames.end());
    args.milestone = draft.milestoneNumber;
    return args;
}

QString unlinkedRepositoryText() {
    return QStringLiteral("This project isn't linked to a GitHub repository yet.");
}

void mergeCreatedLabel(LabelSelection& state, const GitHubIssue::Label& label) {
    const bool listed = std::any_of(state.labels.begin(), state.labels.end(),
                                    [&](const GitHubIssue::Label& l) { return l.name == label.name; });
    if (!listed)
        state.labels.append(label);
    state.selected.insert(label.name);
}

void mergeUpdatedLabel(LabelSelection& state, const QString& previousName, const GitHubIssue::Label& label) {
    auto it = std::find_if(state.labels.begin(), state.labels.end(),
                           [&](const GitHubIssue::Label& l) { return l.name == previousName; });
    if (it != state.labels.end()) {
        *it = label;
    } else {
        const bool listed = std::any_of(state.labels.begin(), state.labels.end(),
                                        [&](const GitHubIssue::Label& l) { return l.name == label.name; });
        if (!listed)
            state.labels.append(label);
    }
    if (label.name == previousName)
        return;
    if (state.selected.remove(previousName))
        state.selected.insert(label.name);
}

void mergeDeletedLabel(LabelSelection& state, const QString& name) {
    state.labels.removeIf([&](const GitHubIssue::Label& l) { return l.name == name; });
    state.selected.remove(name);
}

void mergeCreatedMilestone(QList<GitHubIssue::Milestone>& milestones, std::optional<qint64>& selected,
                           const GitHubIssue::Milestone& milestone, bool appendToList) {
    if (appendToList) {
        const bool listed =
            std::any_of(milestones.begin(), milestones.end(),
                        [&](const GitHubIssue::Milestone& m) { return m.number == milestone.number; });
        if (!listed)
            milestones.append(milestone);
    }
    selected = milestone.number;
}

std::optional<QString> chosenMilestoneTitle(const QList<GitHubIssue::Milestone>& milestones,
                                            const std::optional<qint64>& number) {
    if (!number)
        return std::nullopt;
    for (const GitHubIssue::Milestone& m : milestones)
        if (m.number == *number)
            return m.title;
    return std::nullopt;
}

QList<GitHubIssue::Label> selectedLabelsSorted(const QList<GitHubIssue::Label>& labels,
                                               const QSet<QString>& selected,
                                               const std::optional<GitHubIssue>& editedIssue) {
    QList<GitHubIssue::Label> result;
    QSet<QString> listed;
    for (const GitHubIssue::Label& label : labels) {
        listed.insert(label.name);
        if (selected.contains(label.name))
            result.append(label);
    }
    if (editedIssue)
        for (const GitHubIssue::Label& label : editedIssue->labels)
            if (selected.contains(label.name) && !listed.contains(label.name))
                result.append(label);
    return result;
}

QString quickAddLabelsTitle(const QSet<QString>& selected) {
    if (selected.isEmpty())
        return QStringLiteral("Labels");
    QStringList names(selected.begin(), selected.end());
    sortByCodePoints(names);
    return names.join(QStringLiteral(", "));
}

} // namespace quorvel
