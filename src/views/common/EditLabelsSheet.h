#pragma once

#include "model/GitHubIssue.h"
#include "views/common/EditorSheet.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace quorvel {

class LabelColorPicker;

// Manages one repository's labels: renames and recolours rows, adds labels, deletes them. The
// presenter does the GitHub work; the sheet sends changed rows one at a time on "Done", stops at
// the first failure and shows it, keeping what was sent. It closes only through "Done" after
// everything went through (or, with nothing in flight, Escape, dropping unsent edits).
class EditLabelsSheet : public EditorSheet {
    Q_OBJECT
public:
    struct Operations {
        std::function<QCoro::Task<GitHubIssue::Label>(QString name, QString color,
                                                      std::optional<QString> description)>
            onCreate;
        // Absent update or delete operations fail when used.
        std::function<QCoro::Task<GitHubIssue::Label>(QString currentName, QString newName, QString color,
                                                      std::optional<QString> description)>
            onUpdate;
        std::function<QCoro::Task<void>(QString name)> onDelete;
        std::function<void(const GitHubIssue::Label& label)> onCreated;
        std::function<void(const QString& previousName, const GitHubIssue::Label& label)> onUpdated;
        std::function<void(const QString& name)> onDeleted;
    };

    struct Row {
        QString id; // the name when the row was made or last confirmed
        QString originalName;
        QString editedName;
        QString originalColor;
        QString editedColor;
        bool isSaving = false;
        bool isChanged() const { return editedName != originalName || editedColor != originalColor; }
    };

    EditLabelsSheet(QWidget* parent, const QList<GitHubIssue::Label>& labels, Operations operations);

    const QList<Row>& rows() const { return m_rows; }

    QLineEdit* newNameField() const { return m_newName; }
    LabelColorPicker* newColorPicker() const { return m_newColor; }
    // The widgets of row `index`, in list order.
    QLineEdit* rowNameField(int index) const;
    LabelColorPicker* rowColorPicker(int index) const;

    void add() override;
    void done() override;

protected:
    bool hasChangedRows() const override;

public:
    // Asks before deleting the row `id`.
    void requestDelete(const QString& id);

private:
    static QCoro::Task<void> runAdd(QPointer<EditLabelsSheet> sheet, QString name, QString color);
    static QCoro::Task<void> runDone(QPointer<EditLabelsSheet> sheet, QStringList ids);
    static QCoro::Task<void> runDelete(QPointer<EditLabelsSheet> sheet, Row target);
    static Row rowFrom(const GitHubIssue::Label& label);
    int indexOf(const QString& id) const;
    void rebuildRows();

    Operations m_ops;
    QList<Row> m_rows;

    QList<QPair<LabelColorPicker*, QLineEdit*>> m_rowWidgets;
    QLineEdit* m_newName = nullptr;
    LabelColorPicker* m_newColor = nullptr;
};

} // namespace quorvel
