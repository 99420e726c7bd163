#pragma once

#include "views/common/Sheet.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

// The frame the label and milestone editors share: an "Existing" section of rows, a section that
// adds a new entry, the error line and "Done". Return never presses "Done". Escape and the window's
// close button leave only when nothing is in flight and nothing typed is unsent: "Done" sends it.
class EditorSheet : public Sheet {
    Q_OBJECT
public:
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    bool isCreating() const { return m_isCreating; }
    bool isSavingChanges() const { return m_isSavingChanges; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* doneButton() const { return m_done; }

    virtual void add() = 0;
    virtual void done() = 0;

protected:
    EditorSheet(QWidget* parent, const QString& title, int width);

    // Builds the form; the new section holds `newCaption` over the returned row, which the caller
    // may start with widgets of its own before finishForm ends it.
    QHBoxLayout* buildForm(const QString& newCaption, int newSectionSpacing);
    // Ends the new row with a name field (`placeholder`) and "Add", enabled while the field holds
    // text, and adds the form, the error line and "Done". Returns the name field.
    QLineEdit* finishForm(QHBoxLayout* newRow, const QString& placeholder);
    // Empties the rows layout before the rows are made again, remembering which row's field has
    // the keyboard (fields carry their row's key).
    void clearRows();
    // Adds a row: what `makeLead` makes in the row's line (or nothing), a name field
    // (`placeholder`) holding `text` and carrying `rowKey`, and a trash button.
    struct RowLine {
        QWidget* lead = nullptr;
        QLineEdit* name = nullptr;
        QToolButton* trash = nullptr;
    };
    RowLine addRowLine(const std::function<QWidget*(QWidget* line)>& makeLead, const QString& text,
                       const QString& placeholder, const QVariant& rowKey);
    // Shows the "Existing" section only when there are rows, after the rows were made again; the
    // field of the row that had the keyboard gets it back, with its cursor where it was.
    void finishRows(bool hasRows);
    // A row edited and not yet sent.
    virtual bool hasChangedRows() const = 0;
    void refresh();
    void setError(const std::optional<QString>& message);
    // Whether "Done" may start; clears the focus and the error when it may.
    bool beginDone();

    void keyPressEvent(QKeyEvent* event) override;
    bool keepsOpen() const override;

protected:
    bool m_isCreating = false;
    bool m_isSavingChanges = false;
    std::optional<QString> m_errorMessage;

    QWidget* m_form = nullptr;
    QWidget* m_existing = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_done = nullptr;
    QLabel* m_error = nullptr;

private:
    QLineEdit* m_newField = nullptr;
    struct FieldFocus {
        QVariant rowKey;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };
    std::optional<FieldFocus> m_rowFocus;
};

} // namespace quorvel
