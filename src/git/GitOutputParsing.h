#pragma once

#include "git/AheadBehind.h"
#include "model/BranchDiffSummary.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Readers of git's output. They rely on the C locale and on NUL-separated path output, never on
// translated text or on git's C-style quoting of unusual file names.
namespace quorvel::gitparse {

// The pieces between line breaks (U+000A to U+000D, U+0085, U+2028, U+2029), empty ones dropped.
QStringList nonEmptyLines(const QString& text);

// One entry of "git status --porcelain -z": the two status columns and the path (the new path of
// a rename or copy, whose source path git gives as a separate field that is skipped).
struct StatusEntry {
    QString columns;
    QString path;
};
QList<StatusEntry> parseStatus(const QByteArray& output);

// added for "??" and for a column "A" (unless a column says "D"), deleted for "D", renamed for
// "R", modified otherwise; so AD is deleted, RM renamed, UU and MM modified.
BranchDiffSummary::FileChange::Status statusFromColumns(const QString& columns);

// "git diff --name-status -z": status letter A added, D deleted, R renamed (under its new path),
// anything else (M, C, T, U…) modified under its last path.
QList<BranchDiffSummary::FileChange> parseNameStatus(const QByteArray& output);

// Insertions and deletions of the summary line of a "--stat"/"--shortstat" output
// ("3 files changed, 10 insertions(+), 2 deletions(-)"); 0 for what is missing.
struct LineTotals {
    qint64 insertions = 0;
    qint64 deletions = 0;
};
LineTotals parseStatTotals(const QString& output);

// The folder that most changed paths lie in; with one top-level folder only, its most changed
// sub-folder (bare name) when any path lies deeper. None when every path is at the top.
std::optional<QString> mostChangedDirectory(const QStringList& paths);

// Every "#<digits>" of every line; numbers that do not fit 64 bits are skipped.
QSet<qint64> issueNumbers(const QStringList& lines);

// "<behind>\t<ahead>" of "git rev-list --left-right --count @{u}...HEAD".
std::optional<AheadBehind> parseAheadBehind(const QString& output);

// Full reference names, one a line, with `prefix` removed ("refs/heads/", "refs/remotes/origin/");
// lines without the prefix and the remote's "HEAD" are left out; at most `limit` names.
QStringList branchNames(const QString& output, const QString& prefix, int limit);

// The whole name after "refs/remotes/origin/" ("release/2.0" stays whole); none when empty.
std::optional<QString> defaultBranchFromSymbolicRef(const QString& output);

} // namespace quorvel::gitparse
