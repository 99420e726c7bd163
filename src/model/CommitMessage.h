#pragma once

#include <QString>

#include <optional>

namespace quorvel {

// "1 file", "3 files", "1 file in <directory>", "3 files in <directory>"; none below 1 file.
std::optional<QString> changedFilesSummary(qint64 fileCount, const std::optional<QString>& directory);

// The default commit message: "Update #<issue>: <summary>", "Update #<issue>", "Update <summary>"
// or "Update".
QString defaultCommitMessage(std::optional<qint64> issueNumber, const std::optional<QString>& summary);

} // namespace quorvel
