#include "calendar/EnabledCalendars.h"

namespace quorvel {

bool isCalendarEnabled(const QSet<QString>& enabled, const QString& calendarId) {
    return enabled.isEmpty() || enabled.contains(calendarId);
}

QSet<QString> toggledCalendars(QSet<QString> enabled, const QString& calendarId,
                               const QList<CalendarInfo>& available) {
    if (enabled.isEmpty())
        for (const CalendarInfo& calendar : available)
            enabled.insert(calendar.id);
    if (!enabled.remove(calendarId))
        enabled.insert(calendarId);
    qsizetype shown = 0;
    for (const CalendarInfo& calendar : available)
        if (enabled.contains(calendar.id))
            ++shown;
    if (!available.isEmpty() && shown == available.size())
        return {};
    return enabled;
}

std::optional<QStringList> searchedCalendarIds(const QSet<QString>& enabled,
                                               const QList<CalendarInfo>& available) {
    if (enabled.isEmpty())
        return std::nullopt;
    QStringList ids;
    for (const CalendarInfo& calendar : available)
        if (enabled.contains(calendar.id))
            ids.append(calendar.id);
    return ids;
}

QSet<QString> enabledCalendarsFromStored(const QVariant& stored) {
    if (stored.typeId() == QMetaType::QString)
        return {stored.toString()};
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList)
        return {};
    QSet<QString> result;
    for (const QVariant& element : stored.toList()) {
        if (element.typeId() != QMetaType::QString)
            return {};
        result.insert(element.toString());
    }
    return result;
}

} // namespace quorvel
