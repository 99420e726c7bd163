#pragma once

#include "model/ProjectIconCatalog.h"
#include "model/SettingsKeys.h"
#include "system/Preferences.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The icon of a project directory: the icon the user chose for it, else the style's icon at the
// directory's slot, else the style's icon picked by a hash of the directory key.
QString projectIcon(const QString& path, ProjectIconStyle style, const Preferences& defaults);
// The same under the style stored in `defaults` (classic when none is stored).
QString projectIcon(const QString& path, const Preferences& defaults);
// The same under the user's stored style, read from the user's preferences.
QString projectIcon(const QString& path);

// Hands out slots to the project directories on screen so that they differ from one another: a
// directory keeps its slot while it stays listed, a newcomer takes the smallest free slot (keys
// in ascending order), and the slots of directories that left the list are freed. The icons the
// user chose are kept. Writes only what changed.
void reconcileProjectIcons(const QStringList& paths, Preferences& defaults);

// Sets the icon the user chose for a directory (trimmed), or removes it when none or blank.
void setProjectIconOverride(const std::optional<QString>& icon, const QString& path, Preferences& defaults);

// Whether project icons are shown; true when nothing is stored.
bool projectIconsVisible(const Preferences& defaults);

} // namespace quorvel
