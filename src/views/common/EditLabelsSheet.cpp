#include "views/common/EditLabelsSheet.h"

#include "system/Logging.h"
#include "system/StartTask.h"
#include "views/common/EditorSheetParts.h"
#include "views/common/ErrorDescription.h"
#include "views/common/LabelColorPicker.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

EditLabelsSheet::EditLabelsSheet(QWidget* parent, const QList<GitHubIssue::Label>& labels,
                                 Operations operations)
    : EditorSheet(parent, QStringLiteral("Edit Labels"), 420)
    , m_ops(std::move(operations)) {
    for (const GitHubIssue::Label& label : labels)
        m_rows.append(rowFrom(label));

    QHBoxLayout* newRow = buildForm(QStringLiteral("New Label"), 8);
    newRow->setSpacing(8);
    m_newColor = new LabelColorPicker(QString::fromLatin1(kNewLabelColor), m_form);
    m_newName = new QLineEdit;
    createAddButton();
    newRow->addWidget(m_newColor);
    newRow->addWidget(editorparts::framedField(m_newName, QStringLiteral("Name"), m_form), 1);
    newRow->addWidget(m_add);
    finishForm(m_newName);
    rebuildRows();
}

EditLabelsSheet::Row EditLabelsSheet::rowFrom(const GitHubIssue::Label& label) {
    return Row{label.name, label.name, label.name, label.color, label.color, false};
}

int EditLabelsSheet::indexOf(const QString& id) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id)
            return i;
    return -1;
}

QLineEdit* EditLabelsSheet::rowNameField(int index) const {
    return index >= 0 && index < m_rowWidgets.size() ? m_rowWidgets.at(index).second : nullptr;
}

LabelColorPicker* EditLabelsSheet::rowColorPicker(int index) const {
    return index >= 0 && index < m_rowWidgets.size() ? m_rowWidgets.at(index).first : nullptr;
}

void EditLabelsSheet::rebuildRows() {
    clearRows();
    m_rowWidgets.clear();
    for (const Row& row : m_rows) {
        const QString id = row.id;
        auto* line = new QWidget(m_existing);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(8);
        auto* picker = new LabelColorPicker(row.editedColor, line);
        auto* name = new QLineEdit(row.editedName);
        auto* trash = editorparts::trashButton(line);
        markRowField(name, QVariant::fromValue(id));
        layout->addWidget(picker);
        layout->addWidget(editorparts::framedField(name, QStringLiteral("Name"), line), 1);
        layout->addWidget(trash);
        // Edits go to the row by id: a creation or deletion finishing meanwhile moves rows.
        connect(picker, &LabelColorPicker::colorPicked, this, [this, id](const QString& color) {
            if (const int i = indexOf(id); i >= 0)
                m_rows[i].editedColor = color;
        });
        connect(name, &QLineEdit::textEdited, this, [this, id](const QString& text) {
            if (const int i = indexOf(id); i >= 0)
                m_rows[i].editedName = text;
        });
        connect(trash, &QToolButton::clicked, this, [this, id] { requestDelete(id); });
        m_rowsLayout->addWidget(line);
        m_rowWidgets.append({picker, name});
    }
    finishRows(!m_rows.isEmpty());
}

void EditLabelsSheet::add() {
    const QString name = m_newName->text().trimmed();
    if (name.isEmpty() || m_isCreating)
        return;
    m_isCreating = true;
    setError(std::nullopt);
    startTask(this, "create a label",
              runAdd(QPointer<EditLabelsSheet>(this), name, m_newColor->selectedColor()));
}

QCoro::Task<void> EditLabelsSheet::runAdd(QPointer<EditLabelsSheet> sheet, QString name, QString color) {
    const auto onCreate = sheet->m_ops.onCreate;
    std::optional<GitHubIssue::Label> created;
    std::optional<QString> failure;
    try {
        if (!onCreate)
            throw std::runtime_error(editorparts::missingOperationText().toStdString());
        created = co_await onCreate(name, color, std::nullopt);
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
    sheet->m_rows.append(rowFrom(*created));
    sheet->rebuildRows();
    if (sheet->m_ops.onCreated)
        sheet->m_ops.onCreated(*created);
    sheet->m_newName->clear();
    sheet->refresh();
}

void EditLabelsSheet::done() {
    if (!beginDone())
        return;
    QStringList changed;
    for (const Row& row : m_rows) {
        if (!row.isChanged())
            continue;
        if (row.editedName.trimmed().isEmpty()) {
            setError(QStringLiteral("Label name can't be empty."));
            return;
        }
        changed.append(row.id);
    }
    m_isSavingChanges = true;
    refresh();
    startTask(this, "save the labels", runDone(QPointer<EditLabelsSheet>(this), changed));
}

QCoro::Task<void> EditLabelsSheet::runDone(QPointer<EditLabelsSheet> sheet, QStringList ids) {
    const auto onUpdate = sheet->m_ops.onUpdate;
    // One update at a time; the first failure leaves the rest unsent.
    for (const QString& id : ids) {
        if (!sheet)
            co_return;
        const int index = sheet->indexOf(id);
        if (index < 0)
            continue;
        const QString previous = sheet->m_rows.at(index).originalName;
        const QString color = sheet->m_rows.at(index).editedColor;
        const QString name = sheet->m_rows.at(index).editedName.trimmed();
        qCInfo(lcEditLabelsSheet).noquote()
            << QStringLiteral("Submitting label edit original=%1 edited=%2 color=%3")
                   .arg(previous, name, color);
        sheet->m_rows[index].isSaving = true;
        std::optional<GitHubIssue::Label> updated;
        std::optional<QString> failure;
        try {
            if (!onUpdate)
                throw std::runtime_error(editorparts::missingOperationText().toStdString());
            updated = co_await onUpdate(previous, name, color, std::nullopt);
        } catch (...) {
            failure = errorDescription(std::current_exception());
        }
        if (failure) {
            qCWarning(lcEditLabelsSheet).noquote()
                << QStringLiteral("Label edit failed original=%1 edited=%2 error=%3")
                       .arg(previous, name, *failure);
            if (!sheet)
                co_return;
            if (const int i = sheet->indexOf(id); i >= 0)
                sheet->m_rows[i].isSaving = false;
            sheet->m_isSavingChanges = false;
            sheet->setError(failure);
            co_return;
        }
        qCInfo(lcEditLabelsSheet).noquote()
            << QStringLiteral("Label edit completed original=%1 returned=%2").arg(previous, updated->name);
        if (!sheet)
            co_return;
        if (const int i = sheet->indexOf(id); i >= 0) {
            sheet->m_rows[i] = rowFrom(*updated);
            sheet->rebuildRows();
        }
        if (sheet->m_ops.onUpdated)
            sheet->m_ops.onUpdated(previous, *updated);
    }
    if (!sheet)
        co_return;
    sheet->m_isSavingChanges = false;
    sheet->refresh();
    sheet->dismiss();
}

void EditLabelsSheet::requestDelete(const QString& id) {
    const int index = indexOf(id);
    if (index < 0)
        return;
    const Row target = m_rows.at(index);
    QPointer<EditLabelsSheet> self(this);
    editorparts::confirmDeletion(this, QStringLiteral("Delete Label?"),
                                 QStringLiteral("This will remove the label from all issues that use it."),
                                 [self, target] {
                                     if (self) {
                                         self->setError(std::nullopt);
                                         startTask(self.data(), "delete a label", runDelete(self, target));
                                     }
                                 });
}

QCoro::Task<void> EditLabelsSheet::runDelete(QPointer<EditLabelsSheet> sheet, Row target) {
    const auto onDelete = sheet->m_ops.onDelete;
    std::optional<QString> failure;
    try {
        if (!onDelete)
            throw std::runtime_error(editorparts::missingOperationText().toStdString());
        co_await onDelete(target.originalName);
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
    if (sheet->m_ops.onDeleted)
        sheet->m_ops.onDeleted(target.originalName);
}

bool EditLabelsSheet::hasChangedRows() const {
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const Row& row) { return row.isChanged(); });
}

} // namespace quorvel
