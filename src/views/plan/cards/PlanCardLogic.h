#pragma once

#include "model/AgentSession.h"
#include "model/GitHubIssue.h"
#include "model/PlanItem.h"
#include "model/Project.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// A card's repository label: the second of exactly two "/"-separated pieces, else the whole name,
// upper-cased either way.
QString cardProjectDisplayName(const QString& repoFullName);

// The cached issue: the open list first, then the recently closed one.
std::optional<GitHubIssue> cachedIssue(const QHash<QString, QList<GitHubIssue>>& openIssues,
                                       const QHash<QString, QList<GitHubIssue>>& closedIssues,
                                       const QString& repoFullName, qint64 number);

// The description to copy: trimmed, none when absent or blank.
std::optional<QString> copyableDescription(const std::optional<GitHubIssue>& issue);

// "1 session", "3 sessions".
QString sessionCountText(qsizetype count);

// What an item in progress shows of its linked sessions (of the provider shown).
struct LiveSessionStatus {
    enum class Kind { inProgress, running, waiting, count };
    Kind kind = Kind::inProgress;
    QString text; // "In progress", the running session's age, "Waiting", "2 sessions"

    bool operator==(const LiveSessionStatus&) const = default;
};
LiveSessionStatus liveSessionStatus(const QList<AgentSession>& linked, const QDateTime& now);

// What a collapsed card shows at its right edge.
struct CardTrailing {
    enum class Kind { nothing, start, live, count };
    Kind kind = Kind::nothing;
    LiveSessionStatus live;
    QString text;

    bool operator==(const CardTrailing&) const = default;
};
// `live` is the state of the item's sessions, shown only while it is in progress.
CardTrailing cardTrailing(const PlanItem& item, bool hasStart, const LiveSessionStatus& live);

// The callbacks a section gives a card; an absent one hides its menu entry.
struct CardActionPresence {
    bool start = false;
    bool remove = false;
    bool switchToSession = false;
    bool circleAction = false;
    bool closeIssue = false;
    bool reopenIssue = false;
};

// One entry of a card's context menu; an empty title is a divider.
struct CardMenuEntry {
    enum class Action {
        none,
        start,
        closeIssue,
        remove,
        switchToSession,
        reopenIssue,
        openInGitHub,
        copyLink,
        copyDescription
    };
    Action action = Action::none;
    QString title;
    QString symbol;

    bool operator==(const CardMenuEntry&) const = default;
};
QList<CardMenuEntry> cardMenuEntries(PlanItemStatus status, const CardActionPresence& actions);

} // namespace quorvel
