#pragma once

#include <QString>
#include <QStringView>

namespace quorvel {

// Outside text (names, branches, paths, server messages) as it may appear inside one log line:
// line breaks and other control characters are written as escapes ("\n", "\r", "\t", "\x1B",
// "\u2028"), and a backslash as "\\", so no name can end a line early or forge another one.
QString logText(QStringView text);

} // namespace quorvel
