#pragma once

#include "model/GitHubIssue.h"
#include "views/common/Sheet.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

class LabelColorPicker;

// Manages one repository's labels: renames and recolours rows, adds labels, deletes them. The
// presenter does the GitHub work; the sheet sends changed rows one at a time on "Done", stops at
// the first failure and shows it, keeping what was sent. It closes only through "Done" after
// everything went through (or, with nothing in flight, Escape, dropping unsent edits).
class EditLabelsSheet : public Sheet {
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
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    bool isCreating() const { return m_isCreating; }
    bool isSavingChanges() const { return m_isSavingChanges; }

    QLineEdit* newNameField() const { return m_newName; }
    LabelColorPicker* newColorPicker() const { return m_newColor; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* doneButton() const { return m_done; }
    // The widgets of row `index`, in list order.
    QLineEdit* rowNameField(int index) const;
    LabelColorPicker* rowColorPicker(int index) const;

    void add();
    void done();
    // Asks before deleting the row `id`.
    void requestDelete(const QString& id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public slots:
    void reject() override;

private:
    static QCoro::Task<void> runAdd(QPointer<EditLabelsSheet> sheet, QString name, QString color);
    static QCoro::Task<void> runDone(QPointer<EditLabelsSheet> sheet, QStringList ids);
    static QCoro::Task<void> runDelete(QPointer<EditLabelsSheet> sheet, Row target);
    static Row rowFrom(const GitHubIssue::Label& label);
    int indexOf(const QString& id) const;
    void rebuildRows();
    void refresh();
    void setError(const std::optional<QString>& message);

    Operations m_ops;
    QList<Row> m_rows;
    bool m_isCreating = false;
    bool m_isSavingChanges = false;
    std::optional<QString> m_errorMessage;

    QWidget* m_form = nullptr;
    QWidget* m_existing = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QList<QPair<LabelColorPicker*, QLineEdit*>> m_rowWidgets;
    QLineEdit* m_newName = nullptr;
    LabelColorPicker* m_newColor = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_done = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace quorvel
