#pragma once

#include "model/GitHubIssue.h"
#include "views/common/EditorSheet.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace quorvel {

// Manages one repository's milestones: renames rows, adds milestones by title, deletes them. Works
// like the label editor: the presenter does the GitHub work, "Done" sends changed rows one at a
// time and stops at the first failure. Creations and deletions are reported back.
class EditMilestonesSheet : public EditorSheet {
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

    struct Row {
        qint64 id = 0;
        qint64 number = 0;
        QString originalTitle;
        QString editedTitle;
        bool isSaving = false;
        bool isChanged() const { return editedTitle != originalTitle; }
    };

    EditMilestonesSheet(QWidget* parent, const QList<GitHubIssue::Milestone>& milestones,
                        Operations operations);

    const QList<Row>& rows() const { return m_rows; }

    QLineEdit* newTitleField() const { return m_newTitle; }
    QLineEdit* rowTitleField(int index) const;

    void add() override;
    void done() override;

protected:
    bool hasChangedRows() const override;

public:
    void requestDelete(qint64 id);

private:
    static QCoro::Task<void> runAdd(QPointer<EditMilestonesSheet> sheet, QString title);
    static QCoro::Task<void> runDone(QPointer<EditMilestonesSheet> sheet, QList<qint64> ids);
    static QCoro::Task<void> runDelete(QPointer<EditMilestonesSheet> sheet, Row target);
    static Row rowFrom(const GitHubIssue::Milestone& milestone);
    int indexOf(qint64 id) const;
    void rebuildRows();

    Operations m_ops;
    QList<Row> m_rows;

    QList<QLineEdit*> m_rowFields;
    QLineEdit* m_newTitle = nullptr;
};

} // namespace quorvel
