#pragma once

#include <QString>

namespace quorvel {

// The one way a value enters a shell command line: wrapped in single quotes, with every single
// quote inside written as '\'' so that the shell reads the whole value as one literal word.
QString shellQuoted(const QString& value);

} // namespace quorvel
