#pragma once

#include "system/StartTask.h"
#include "views/common/EditorSheet.h"
#include "views/common/EditorSheetParts.h"
#include "views/common/ErrorDescription.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace quorvel {

// The work the label and milestone editors share, over rows that each edit one named item of a
// repository: the rows and their fields, "Add", "Done" sending changed rows one at a time and
// stopping at the first failure (keeping what was sent), and deleting after asking. The editor
// gives what differs: its title, width and texts, how an item becomes a row, what stands before a
// row's name, and the presenter's calls. `Row` holds `id`, `isSaving`, `isChanged()` and the
// edited name at `editedName`.
template <typename RowType, typename Item, QString RowType::*editedName>
class NamedRowsSheet : public EditorSheet {
public:
    using Row = RowType;
    using Id = decltype(Row::id);

    const QList<Row>& rows() const { return m_rows; }

    void add() override {
        const QString name = m_newName->text().trimmed();
        if (name.isEmpty() || m_isCreating)
            return;
        m_isCreating = true;
        setError(std::nullopt);
        startTask(this, m_setup.createTask, runAdd(QPointer<NamedRowsSheet>(this), createCall(name)));
    }

    void done() override {
        if (!beginDone())
            return;
        QList<Id> changed;
        for (const Row& row : m_rows) {
            if (!row.isChanged())
                continue;
            if ((row.*editedName).trimmed().isEmpty()) {
                setError(m_setup.emptyName);
                return;
            }
            changed.append(row.id);
        }
        m_isSavingChanges = true;
        refresh();
        startTask(this, m_setup.saveTask, runDone(QPointer<NamedRowsSheet>(this), changed));
    }

    // Asks before deleting the row `id`.
    void requestDelete(const Id& id) {
        const int index = indexOf(id);
        if (index < 0)
            return;
        const Row target = m_rows.at(index);
        QPointer<NamedRowsSheet> self(this);
        editorparts::confirmDeletion(this, m_setup.deleteTitle, m_setup.deleteMessage, [self, target] {
            if (self) {
                self->setError(std::nullopt);
                startTask(self.data(), self->m_setup.deleteTask,
                          runDelete(self, target, self->deleteCall(target)));
            }
        });
    }

protected:
    struct Setup {
        QString title;
        int width = 0;
        // The placeholder of the name fields.
        QString nameField;
        QString emptyName;
        QString deleteTitle;
        QString deleteMessage;
        // The tasks' names in the log (string literals).
        const char* createTask = nullptr;
        const char* saveTask = nullptr;
        const char* deleteTask = nullptr;
    };
    template <typename T>
    using Call = std::function<QCoro::Task<T>()>;

    NamedRowsSheet(QWidget* parent, Setup setup)
        : EditorSheet(parent, setup.title, setup.width)
        , m_setup(std::move(setup)) {}

    // Ends the new section's row (after what the caller put in it) with the name field and "Add",
    // and the form with the error line and "Done".
    void finishNewRow(QHBoxLayout* newRow) { m_newName = finishForm(newRow, m_setup.nameField); }
    void setItems(const QList<Item>& items) {
        for (const Item& item : items)
            m_rows.append(rowFrom(item));
        rebuildRows();
    }

    // What differs between the editors.
    virtual Row rowFrom(const Item& item) const = 0;
    // What stands before a row's name field in `line`, or nothing.
    virtual QWidget* makeRowLead(const Row&, QWidget* line) {
        Q_UNUSED(line);
        return nullptr;
    }
    // The presenter's calls, bound to their arguments and to copies of its operations (the sheet
    // may go while they run); empty when the presenter has none.
    virtual Call<Item> createCall(const QString& name) const = 0;
    virtual Call<Item> updateCall(const Row& row, const QString& name) const = 0;
    virtual Call<void> deleteCall(const Row& row) const = 0;
    // What went through, for the presenter.
    virtual void created(const Item&) {}
    virtual void updated(const Row&, const Item&) {}
    virtual void deleted(const Row&) {}

    bool hasChangedRows() const override {
        return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const Row& row) { return row.isChanged(); });
    }
    int indexOf(const Id& id) const {
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows.at(i).id == id)
                return i;
        return -1;
    }
    QLineEdit* newNameField() const { return m_newName; }
    QLineEdit* rowField(int index) const { return m_rowFields.value(index); }
    QWidget* rowLead(int index) const { return m_rowLeads.value(index); }

    // Binds `fn` to `args`: a call, or none when there is no `fn`.
    template <typename R, typename... Args>
    static std::function<R()> bound(const std::function<R(Args...)>& fn, auto... args) {
        if (!fn)
            return {};
        return [fn, args...] { return fn(args...); };
    }

    template <typename T>
    static QCoro::Task<T> call(const Call<T>& fn) {
        if (!fn)
            throw std::runtime_error(editorparts::missingOperationText().toStdString());
        if constexpr (std::is_void_v<T>)
            co_await fn();
        else
            co_return co_await fn();
    }

    QList<Row> m_rows;

private:
    void rebuildRows() {
        clearRows();
        m_rowFields.clear();
        m_rowLeads.clear();
        for (const Row& row : m_rows) {
            const Id id = row.id;
            const RowLine line = addRowLine([&](QWidget* parent) { return makeRowLead(row, parent); },
                                            row.*editedName, m_setup.nameField, QVariant::fromValue(id));
            // Edits go to the row by id: a creation or deletion finishing meanwhile moves rows.
            connect(line.name, &QLineEdit::textEdited, this, [this, id](const QString& text) {
                if (const int i = indexOf(id); i >= 0)
                    m_rows[i].*editedName = text;
            });
            connect(line.trash, &QToolButton::clicked, this, [this, id] { requestDelete(id); });
            m_rowFields.append(line.name);
            m_rowLeads.append(line.lead);
        }
        finishRows(!m_rows.isEmpty());
    }

    static QCoro::Task<void> runAdd(QPointer<NamedRowsSheet> sheet, Call<Item> create) {
        std::optional<Item> created;
        std::optional<QString> failure;
        try {
            created = co_await call(create);
        } catch (...) {
            failure = errorDescription(std::current_exception());
        }
        if (!sheet)
            co_return;
        sheet->m_isCreating = false;
        if (failure) {
            sheet->setError(failure);
            co_return;
        }
        sheet->m_rows.append(sheet->rowFrom(*created));
        sheet->rebuildRows();
        sheet->created(*created);
        sheet->m_newName->clear();
        sheet->refresh();
    }

    static QCoro::Task<void> runDone(QPointer<NamedRowsSheet> sheet, QList<Id> ids) {
        // One update at a time; the first failure leaves the rest unsent.
        for (const Id& id : ids) {
            if (!sheet)
                co_return;
            const int index = sheet->indexOf(id);
            if (index < 0)
                continue;
            const Row before = sheet->m_rows.at(index);
            const Call<Item> update = sheet->updateCall(before, (before.*editedName).trimmed());
            sheet->m_rows[index].isSaving = true;
            std::optional<Item> updated;
            std::optional<QString> failure;
            try {
                updated = co_await call(update);
            } catch (...) {
                failure = errorDescription(std::current_exception());
            }
            if (!sheet)
                co_return;
            if (failure) {
                if (const int i = sheet->indexOf(id); i >= 0)
                    sheet->m_rows[i].isSaving = false;
                sheet->m_isSavingChanges = false;
                sheet->setError(failure);
                co_return;
            }
            if (const int i = sheet->indexOf(id); i >= 0) {
                sheet->m_rows[i] = sheet->rowFrom(*updated);
                sheet->rebuildRows();
            }
            sheet->updated(before, *updated);
        }
        if (!sheet)
            co_return;
        sheet->m_isSavingChanges = false;
        sheet->refresh();
        sheet->dismiss();
    }

    static QCoro::Task<void> runDelete(QPointer<NamedRowsSheet> sheet, Row target, Call<void> remove) {
        std::optional<QString> failure;
        try {
            co_await call(remove);
        } catch (...) {
            failure = errorDescription(std::current_exception());
        }
        if (!sheet)
            co_return;
        if (failure) {
            sheet->setError(failure);
            co_return;
        }
        sheet->m_rows.removeIf([&](const Row& row) { return row.id == target.id; });
        sheet->rebuildRows();
        sheet->deleted(target);
    }

    Setup m_setup;
    QList<QLineEdit*> m_rowFields;
    QList<QWidget*> m_rowLeads;
    QLineEdit* m_newName = nullptr;
};

} // namespace quorvel
