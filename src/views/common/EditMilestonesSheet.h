#pragma once

#include "model/GitHubIssue.h"
#include "views/common/NamedRowsSheet.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;

namespace quorvel {

// A row of the milestone editor.
struct MilestoneEditorRow {
    qint64 id = 0;
    qint64 number = 0;
    QString originalTitle;
    QString editedTitle;
    bool isSaving = false;
    bool isChanged() const { return editedTitle != originalTitle; }
};

// Manages one repository's milestones: renames rows, adds milestones by title, deletes them. Works
// like the label editor: the presenter does the GitHub work, "Done" sends changed rows one at a
// time and stops at the first failure. Creations and deletions are reported back.
class EditMilestonesSheet
    : public NamedRowsSheet<MilestoneEditorRow, GitHubIssue::Milestone, &MilestoneEditorRow::editedTitle> {
    Q_OBJECT
public:
    struct Operations {
        std::function<QCoro::Task<GitHubIssue::Milestone>(QString title, std::optional<QString> description)>
            onCreate;
        // Absent update or delete operations fail when used.
        std::function<QCoro::Task<GitHubIssue::Milestone>(qint64 number, QString title,
                                                          std::optional<QString> description)>
            onUpdate;
        std::function<QCoro::Task<void>(qint64 number)> onDelete;
        std::function<void(const GitHubIssue::Milestone& milestone)> onCreated;
        std::function<void(qint64 number)> onDeleted;
    };

    EditMilestonesSheet(QWidget* parent, const QList<GitHubIssue::Milestone>& milestones,
                        Operations operations);

    QLineEdit* newTitleField() const { return newNameField(); }
    QLineEdit* rowTitleField(int index) const { return rowField(index); }

private:
    Row rowFrom(const GitHubIssue::Milestone& milestone) const override;
    Call<GitHubIssue::Milestone> createCall(const QString& title) const override;
    Call<GitHubIssue::Milestone> updateCall(const Row& row, const QString& title) const override;
    Call<void> deleteCall(const Row& row) const override;
    void created(const GitHubIssue::Milestone& milestone) override;
    void deleted(const Row& row) override;

    Operations m_ops;
};

} // namespace quorvel
