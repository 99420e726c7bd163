#pragma once

#include "model/GitHubIssue.h"
#include "views/common/ErrorDescription.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace quorvel {

// What a save of the issue sheet sends. In an edit, every field left out is unchanged on GitHub.
struct IssueSaveArguments {
    std::optional<QString> repoFullName; // create only
    std::optional<QString> title;        // always in a create; in an edit only when changed
    std::optional<QString> body;         // "" clears an existing description
    std::optional<QStringList> labels;   // [] removes every label
    std::optional<qint64> milestone;
    bool clearMilestone = false;

    bool operator==(const IssueSaveArguments&) const = default;
};

// The sheet's edit state.
struct IssueDraft {
    QString title;
    QString body;
    std::optional<qint64> milestoneNumber;
    QSet<QString> labelNames;
};

IssueDraft draftFromIssue(const GitHubIssue& issue);
// Whether the draft differs from the issue (titles compared trimmed against the stored title,
// descriptions trimmed on both sides).
bool draftHasChanges(const IssueDraft& draft, const GitHubIssue& issue);
// Only the fields that differ from `original` (the issue as the sheet opened).
IssueSaveArguments editSaveArguments(const IssueDraft& draft, const GitHubIssue& original);
IssueSaveArguments createSaveArguments(const IssueDraft& draft, const QString& repoFullName);

// The message of a save that cannot name its repository.
QString unlinkedRepositoryText();

// ---- label and milestone lists kept current from the editors' results ----
struct LabelSelection {
    QList<GitHubIssue::Label> labels;
    QSet<QString> selected;
};
void mergeCreatedLabel(LabelSelection& state, const GitHubIssue::Label& label);
void mergeUpdatedLabel(LabelSelection& state, const QString& previousName, const GitHubIssue::Label& label);
void mergeDeletedLabel(LabelSelection& state, const QString& name);
// The issue sheet lists a created milestone and chooses it; the quick-add bar only chooses it.
void mergeCreatedMilestone(QList<GitHubIssue::Milestone>& milestones, std::optional<qint64>& selected,
                           const GitHubIssue::Milestone& milestone, bool appendToList);
// The chosen milestone's title; none when nothing is chosen or the number is not listed.
std::optional<QString> chosenMilestoneTitle(const QList<GitHubIssue::Milestone>& milestones,
                                            const std::optional<qint64>& number);
// The sheet's badge row: chosen labels in list order, then (in an edit) the issue's chosen
// labels the list lacks.
QList<GitHubIssue::Label> selectedLabelsSorted(const QList<GitHubIssue::Label>& labels,
                                               const QSet<QString>& selected,
                                               const std::optional<GitHubIssue>& editedIssue);
// "Labels", or the chosen names in code-point order joined with ", ".
QString quickAddLabelsTitle(const QSet<QString>& selected);

} // namespace quorvel
