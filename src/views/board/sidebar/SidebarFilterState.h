#pragma once

#include "model/SessionRecency.h"
#include "model/SessionState.h"
#include "views/common/SessionStateMark.h"

#include <QList>
#include <QSet>
#include <QString>

namespace quorvel {

// The four values the sidebar's filter bar edits. The recency belongs to the session monitor
// (shared with the popover); the others to one sidebar.
struct SidebarFilterValues {
    SessionRecency recency = SessionRecency::lastDay;
    QSet<SessionState> statuses;
    bool showDismissed = false;
    QString query;

    bool operator==(const SidebarFilterValues&) const = default;
};

// One chip of the filter bar; removing it gives the values `removed`.
struct SessionFilterChip {
    QString id;
    QString prefix;
    QString value;
    SidebarFilterValues removed;

    bool operator==(const SessionFilterChip&) const = default;
};

// The states in the order the filter menu and the chips list them.
const QList<SessionState>& sessionStatesInMenuOrder();
const QList<SessionRecency>& recenciesInMenuOrder();
// The menu's symbol for a state that is not chosen.
QString sessionStateSymbol(SessionState state);

// True when any filter narrows the list (a blank query does not).
bool hasActiveSessionFilters(const SidebarFilterValues& values);
// VIEW "Dismissed", then TIME, then one STATUS chip per chosen state in menu order; the query
// makes no chip.
QList<SessionFilterChip> sessionFilterChips(const SidebarFilterValues& values);
SidebarFilterValues clearAllSessionFilters(SidebarFilterValues values);
// Choosing a state leaves the dismissed view; choosing it again takes it out.
SidebarFilterValues toggleSessionStateFilter(SidebarFilterValues values, SessionState state);
// Entering the dismissed view drops the chosen states.
SidebarFilterValues toggleDismissedView(SidebarFilterValues values);

} // namespace quorvel
