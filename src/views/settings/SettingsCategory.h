#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvel {

// The settings window's categories, in sidebar order.
enum class SettingsCategory {
    general,
    sessions,
    gitHub,
    notifications,
    calendar,
    usage,
    updates,
    featureRequests,
    experimental,
};

QList<SettingsCategory> allSettingsCategories();
// "general", "gitHub", … (the case names).
QString rawValue(SettingsCategory category);
QString title(SettingsCategory category);
QString symbolName(SettingsCategory category);
// The lower-case words a search finds the category by, besides its title.
const QStringList& settingsSearchKeywords(SettingsCategory category);

// The categories the sidebar lists for a search text, in sidebar order: all of them for an empty
// text; otherwise those whose title, or else one of whose keywords, contains the text, ignoring
// case and diacritics. The text is taken as typed: a blank is part of it.
QList<SettingsCategory> filteredSettingsCategories(const QString& searchText);

} // namespace quorvel
