#include "views/board/sidebar/SidebarFilterState.h"

namespace quorvel {

const QList<SessionState>& sessionStatesInMenuOrder() {
    static const QList<SessionState> states{SessionState::running, SessionState::idle,
                                            SessionState::waitingForInput, SessionState::stale,
                                            SessionState::completed};
    return states;
}

const QList<SessionRecency>& recenciesInMenuOrder() {
    static const QList<SessionRecency> recencies{SessionRecency::lastDay, SessionRecency::lastWeek,
                                                 SessionRecency::lastTwoWeeks, SessionRecency::lastMonth,
                                                 SessionRecency::all};
    return recencies;
}

QString sessionStateSymbol(SessionState state) {
    switch (state) {
    case SessionState::running:
        return QStringLiteral("play.circle.fill");
    case SessionState::idle:
        return QStringLiteral("pause.circle");
    case SessionState::waitingForInput:
        return QStringLiteral("exclamationmark.circle");
    case SessionState::stale:
        return QStringLiteral("clock.badge.exclamationmark");
    case SessionState::completed:
        return QStringLiteral("checkmark.circle");
    }
    return {};
}

bool hasActiveSessionFilters(const SidebarFilterValues& values) {
    return values.recency != SessionRecency::all || !values.statuses.isEmpty() || values.showDismissed ||
           !values.query.trimmed().isEmpty();
}

QList<SessionFilterChip> sessionFilterChips(const SidebarFilterValues& values) {
    QList<SessionFilterChip> chips;
    if (values.showDismissed) {
        SidebarFilterValues removed = values;
        removed.showDismissed = false;
        chips.append(
            {QStringLiteral("dismissed"), QStringLiteral("VIEW"), QStringLiteral("Dismissed"), removed});
    }
    if (values.recency != SessionRecency::all) {
        SidebarFilterValues removed = values;
        removed.recency = SessionRecency::all;
        const QString label = rawValue(values.recency);
        chips.append({QStringLiteral("recency:") + label, QStringLiteral("TIME"), label, removed});
    }
    for (SessionState state : sessionStatesInMenuOrder()) {
        if (!values.statuses.contains(state))
            continue;
        SidebarFilterValues removed = values;
        removed.statuses.remove(state);
        chips.append({QStringLiteral("status:") + rawValue(state), QStringLiteral("STATUS"),
                      sessionStateLabel(state), removed});
    }
    return chips;
}

SidebarFilterValues clearAllSessionFilters(SidebarFilterValues values) {
    values.recency = SessionRecency::all;
    values.statuses.clear();
    values.showDismissed = false;
    values.query.clear();
    return values;
}

SidebarFilterValues toggleSessionStateFilter(SidebarFilterValues values, SessionState state) {
    if (values.statuses.contains(state)) {
        values.statuses.remove(state);
    } else {
        values.statuses.insert(state);
        values.showDismissed = false;
    }
    return values;
}

SidebarFilterValues toggleDismissedView(SidebarFilterValues values) {
    values.showDismissed = !values.showDismissed;
    if (values.showDismissed)
        values.statuses.clear();
    return values;
}

} // namespace quorvel
