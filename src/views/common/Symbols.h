#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace quorvel::symbols {

// Icons by the symbol names the views use ("terminal", "play.fill", "calendar.badge.plus"): one
// table maps each to a freedesktop icon name (Breeze is the fallback theme) or to an SVG of our
// own under :/icons. A name missing from the table gives a null icon and a warning, once.
QIcon icon(const QString& symbolName);
bool isKnown(const QString& symbolName);
// Every name in the table, for the test that each one resolves.
QStringList knownNames();

} // namespace quorvel::symbols
