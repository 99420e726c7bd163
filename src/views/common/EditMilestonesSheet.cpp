#include "views/common/EditMilestonesSheet.h"

#include <QHBoxLayout>

namespace quorvel {

EditMilestonesSheet::EditMilestonesSheet(QWidget* parent, const QList<GitHubIssue::Milestone>& milestones,
                                         Operations operations)
    : NamedRowsSheet(parent, {.title = QStringLiteral("Edit Milestones"),
                              .width = 400,
                              .nameField = QStringLiteral("Title"),
                              .emptyName = QStringLiteral("Milestone title can't be empty."),
                              .deleteTitle = QStringLiteral("Delete Milestone?"),
                              .deleteMessage = QStringLiteral(
                                  "This will remove the milestone from all issues that use it."),
                              .createTask = "create a milestone",
                              .saveTask = "save the milestones",
                              .deleteTask = "delete a milestone"})
    , m_ops(std::move(operations)) {
    finishNewRow(buildForm(QStringLiteral("New Milestone"), 4));
    setItems(milestones);
}

EditMilestonesSheet::Row EditMilestonesSheet::rowFrom(const GitHubIssue::Milestone& milestone) const {
    return Row{milestone.id, milestone.number, milestone.title, milestone.title, false};
}

EditMilestonesSheet::Call<GitHubIssue::Milestone>
EditMilestonesSheet::createCall(const QString& title) const {
    return bound(m_ops.onCreate, title, std::optional<QString>());
}

EditMilestonesSheet::Call<GitHubIssue::Milestone>
EditMilestonesSheet::updateCall(const Row& row, const QString& title) const {
    return bound(m_ops.onUpdate, row.number, title, std::optional<QString>());
}

EditMilestonesSheet::Call<void> EditMilestonesSheet::deleteCall(const Row& row) const {
    return bound(m_ops.onDelete, row.number);
}

void EditMilestonesSheet::created(const GitHubIssue::Milestone& milestone) {
    if (m_ops.onCreated)
        m_ops.onCreated(milestone);
}

void EditMilestonesSheet::deleted(const Row& row) {
    if (m_ops.onDeleted)
        m_ops.onDeleted(row.number);
}

} // namespace quorvel
