#pragma once

#include "model/GitHubIssue.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QObject;

namespace quorvel {

// Fills `menu` with the milestone choices of an issue form: `noneTitle` (checked while nothing is
// chosen), the milestones in their order (long names shortened in the middle, the chosen one
// checked) and, when `onEdit` is given, "Edit Milestones…". Choosing calls `onChoose` with the
// milestone's number, or with none for `noneTitle`; the calls are bound to `context`.
void fillMilestoneMenu(QMenu* menu, const QString& noneTitle, const QList<GitHubIssue::Milestone>& milestones,
                       std::optional<qint64> chosen, QObject* context,
                       std::function<void(std::optional<qint64>)> onChoose, std::function<void()> onEdit);

} // namespace quorvel
