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

class LabelColorPicker;

// A row of the label editor.
struct LabelEditorRow {
    QString id; // the name when the row was made or last confirmed
    QString originalName;
    QString editedName;
    QString originalColor;
    QString editedColor;
    bool isSaving = false;
    bool isChanged() const { return editedName != originalName || editedColor != originalColor; }
};

// Manages one repository's labels: renames and recolours rows, adds labels, deletes them. The
// presenter does the GitHub work; the sheet sends changed rows one at a time on "Done", stops at
// the first failure and shows it, keeping what was sent. It closes only through "Done" after
// everything went through (or, with nothing in flight, Escape, dropping unsent edits).
class EditLabelsSheet
    : public NamedRowsSheet<LabelEditorRow, GitHubIssue::Label, &LabelEditorRow::editedName> {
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

    EditLabelsSheet(QWidget* parent, const QList<GitHubIssue::Label>& labels, Operations operations);

    using NamedRowsSheet::newNameField;
    LabelColorPicker* newColorPicker() const { return m_newColor; }
    // The widgets of row `index`, in list order.
    QLineEdit* rowNameField(int index) const { return rowField(index); }
    LabelColorPicker* rowColorPicker(int index) const;

private:
    Row rowFrom(const GitHubIssue::Label& label) const override;
    QWidget* makeRowLead(const Row& row, QWidget* line) override;
    Call<GitHubIssue::Label> createCall(const QString& name) const override;
    Call<GitHubIssue::Label> updateCall(const Row& row, const QString& name) const override;
    Call<void> deleteCall(const Row& row) const override;
    void created(const GitHubIssue::Label& label) override;
    void updated(const Row& before, const GitHubIssue::Label& label) override;
    void deleted(const Row& row) override;

    Operations m_ops;
    LabelColorPicker* m_newColor = nullptr;
};

} // namespace quorvel
