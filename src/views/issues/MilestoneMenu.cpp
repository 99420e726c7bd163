#include "views/issues/MilestoneMenu.h"

#include "views/common/PlainText.h"
#include "views/issues/PaintedControls.h"

#include <QAction>
#include <QMenu>

namespace quorvel {

void fillMilestoneMenu(QMenu* menu, const QString& noneTitle, const QList<GitHubIssue::Milestone>& milestones,
                       std::optional<qint64> chosen, QObject* context,
                       std::function<void(std::optional<qint64>)> onChoose, std::function<void()> onEdit) {
    menu->clear();
    const QIcon checkmark = secondaryIcon(QStringLiteral("checkmark"));
    QAction* none = menu->addAction(noneTitle, context, [onChoose] { onChoose(std::nullopt); });
    if (!chosen)
        none->setIcon(checkmark);
    if (!milestones.isEmpty())
        menu->addSeparator();
    for (const GitHubIssue::Milestone& milestone : milestones) {
        const qint64 number = milestone.number;
        QAction* action = addNameAction(menu, milestone.title);
        QObject::connect(action, &QAction::triggered, context, [onChoose, number] { onChoose(number); });
        if (chosen == number)
            action->setIcon(checkmark);
    }
    if (onEdit) {
        menu->addSeparator();
        menu->addAction(secondaryIcon(QStringLiteral("pencil")), QStringLiteral("Edit Milestones…"), context,
                        onEdit);
    }
}

} // namespace quorvel
