#include "views/plan/cards/PlanCardLogic.h"
#include "model/RelativeTime.h"

#include <QSet>

namespace quorvel {

QString cardProjectDisplayName(const QString& repoFullName) {
    const QStringList pieces = repoFullName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return (pieces.size() == 2 ? pieces.at(1) : repoFullName).toUpper();
}

std::optional<GitHubIssue> cachedIssue(const QHash<QString, QList<GitHubIssue>>& openIssues,
                                       const QHash<QString, QList<GitHubIssue>>& closedIssues,
                                       const QString& repoFullName, qint64 number) {
    for (const auto* cache : {&openIssues, &closedIssues}) {
        const auto it = cache->constFind(repoFullName);
        if (it == cache->constEnd())
            continue;
        for (const GitHubIssue& issue : *it)
            if (issue.number == number)
                return issue;
    }
    return std::nullopt;
}

std::optional<QString> copyableDescription(const std::optional<GitHubIssue>& issue) {
    if (!issue || !issue->body)
        return std::nullopt;
    const QString trimmed = issue->body->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString sessionCountText(qsizetype count) {
    return count == 1 ? QStringLiteral("1 session") : QString::number(count) + QStringLiteral(" sessions");
}

namespace {

int rank(SessionState state) {
    switch (state) {
    case SessionState::running:
        return 4;
    case SessionState::waitingForInput:
        return 3;
    case SessionState::idle:
        return 2;
    case SessionState::stale:
        return 1;
    case SessionState::completed:
        return 0;
    }
    return 0;
}

} // namespace

LiveSessionStatus liveSessionStatus(const QList<AgentSession>& linked, const QDateTime& now) {
    if (linked.isEmpty())
        return {LiveSessionStatus::Kind::inProgress, QStringLiteral("In progress")};
    const AgentSession* chosen = &linked.first();
    for (const AgentSession& session : linked)
        if (rank(session.state) > rank(chosen->state))
            chosen = &session;
    switch (chosen->state) {
    case SessionState::running:
        return {LiveSessionStatus::Kind::running, relativeTimeString(chosen->lastActive, now)};
    case SessionState::waitingForInput:
        return {LiveSessionStatus::Kind::waiting, QStringLiteral("Waiting")};
    default:
        return {LiveSessionStatus::Kind::count, sessionCountText(linked.size())};
    }
}

CardTrailing cardTrailing(const PlanItem& item, bool hasStart, const LiveSessionStatus& live) {
    CardTrailing trailing;
    switch (item.status) {
    case PlanItemStatus::focused:
        if (hasStart) {
            trailing.kind = CardTrailing::Kind::start;
            trailing.text = QStringLiteral("Start");
        }
        break;
    case PlanItemStatus::inProgress:
        trailing.kind = CardTrailing::Kind::live;
        trailing.live = live;
        trailing.text = trailing.live.text;
        break;
    case PlanItemStatus::achieved:
        if (!item.linkedSessionIDs.isEmpty()) {
            trailing.kind = CardTrailing::Kind::count;
            trailing.text = sessionCountText(item.linkedSessionIDs.size());
        }
        break;
    }
    return trailing;
}

QList<CardMenuEntry> cardMenuEntries(PlanItemStatus status, const CardActionPresence& actions) {
    using A = CardMenuEntry::Action;
    QList<CardMenuEntry> entries;
    const auto add = [&](bool present, A action, const char* title, const char* symbol) {
        if (present)
            entries.append({action, QString::fromUtf8(title), QString::fromUtf8(symbol)});
    };
    switch (status) {
    case PlanItemStatus::focused:
        add(actions.start, A::start, "Start Session", "play.fill");
        add(actions.closeIssue, A::closeIssue, "Close Issue", "checkmark.circle");
        add(actions.remove, A::remove, "Remove from Today's Focus", "minus.circle");
        break;
    case PlanItemStatus::inProgress:
        add(actions.switchToSession, A::switchToSession, "Switch to Session", "terminal");
        add(actions.closeIssue, A::closeIssue, "Close Issue", "checkmark.circle");
        add(actions.remove, A::remove, "Remove from Today's Focus", "minus.circle");
        break;
    case PlanItemStatus::achieved:
        add(actions.reopenIssue, A::reopenIssue, "Reopen Issue", "arrow.uturn.left.circle");
        break;
    }
    entries.append({A::none, QString(), QString()});
    entries.append({A::openInGitHub, QStringLiteral("Open in GitHub"), QStringLiteral("safari")});
    entries.append({A::copyLink, QStringLiteral("Copy Issue Link"), QStringLiteral("doc.on.doc")});
    entries.append({A::copyDescription, QStringLiteral("Copy Description"), QStringLiteral("text.document")});
    return entries;
}

} // namespace quorvel
