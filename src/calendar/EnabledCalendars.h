#pragma once

#include "calendar/CalendarRecords.h"
#include "model/SettingsKeys.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace quorvel {

inline constexpr auto kNoCalendars = "__none__";

bool isCalendarEnabled(const QSet<QString>& enabled, const QString& calendarId);

// The set after the user flips one calendar. When every existing calendar ends up shown the set
// becomes empty; ids of calendars that no longer exist do not count towards "every", so a stale
// id never turns on calendars the user did not choose.
QSet<QString> toggledCalendars(QSet<QString> enabled, const QString& calendarId,
                               const QList<CalendarInfo>& available);

// The calendars to search: none for "every calendar", else those of `available` that are
// enabled, in list order (possibly none, which finds no events).
std::optional<QStringList> searchedCalendarIds(const QSet<QString>& enabled,
                                               const QList<CalendarInfo>& available);

// The stored set: a list of strings (a single string counts as a one-element list); anything
// else gives the empty set.
QSet<QString> enabledCalendarsFromStored(const QVariant& stored);

} // namespace quorvel
