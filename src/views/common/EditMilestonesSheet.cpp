#include "views/common/EditMilestonesSheet.h"

#include "system/StartTask.h"
#include "views/common/EditorSheetParts.h"
#include "views/common/ErrorDescription.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

EditMilestonesSheet::EditMilestonesSheet(QWidget* parent, const QList<GitHubIssue::Milestone>& milestones,
                                         Operations operations)
    : EditorSheet(parent, QStringLiteral("Edit Milestones"), 400)
    , m_ops(std::move(operations)) {
    for (const GitHubIssue::Milestone& milestone : milestones)
        m_rows.append(rowFrom(milestone));

    QHBoxLayout* newRow = buildForm(QStringLiteral("New Milestone"), 4);
    m_newTitle = new QLineEdit;
    createAddButton();
    newRow->addWidget(editorparts::framedField(m_newTitle, QStringLiteral("Title"), m_form), 1);
    newRow->addWidget(m_add);
    finishForm(m_newTitle);
    rebuildRows();
}

EditMilestonesSheet::Row EditMilestonesSheet::rowFrom(const GitHubIssue::Milestone& milestone) {
    return Row{milestone.id, milestone.number, milestone.title, milestone.title, false};
}

int EditMilestonesSheet::indexOf(qint64 id) const {
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).id == id)
            return i;
    return -1;
}

QLineEdit* EditMilestonesSheet::rowTitleField(int index) const {
    return index >= 0 && index < m_rowFields.size() ? m_rowFields.at(index) : nullptr;
}

void EditMilestonesSheet::rebuildRows() {
    clearRows();
    m_rowFields.clear();
    for (const Row& row : m_rows) {
        const qint64 id = row.id;
        auto* line = new QWidget(m_existing);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(8);
        auto* title = new QLineEdit(row.editedTitle);
        auto* trash = editorparts::trashButton(line);
        markRowField(title, QVariant::fromValue(id));
        layout->addWidget(editorparts::framedField(title, QStringLiteral("Title"), line), 1);
        layout->addWidget(trash);
        connect(title, &QLineEdit::textEdited, this, [this, id](const QString& text) {
            if (const int i = indexOf(id); i >= 0)
                m_rows[i].editedTitle = text;
        });
        connect(trash, &QToolButton::clicked, this, [this, id] { requestDelete(id); });
        m_rowsLayout->addWidget(line);
        m_rowFields.append(title);
    }
    finishRows(!m_rows.isEmpty());
}

void EditMilestonesSheet::add() {
    const QString title = m_newTitle->text().trimmed();
    if (title.isEmpty() || m_isCreating)
        return;
    m_isCreating = true;
    setError(std::nullopt);
    startTask(this, "create a milestone", runAdd(QPointer<EditMilestonesSheet>(this), title));
}

QCoro::Task<void> EditMilestonesSheet::runAdd(QPointer<EditMilestonesSheet> sheet, QString title) {
    const auto onCreate = sheet->m_ops.onCreate;
    std::optional<GitHubIssue::Milestone> created;
    std::optional<QString> failure;
    try {
        if (!onCreate)
            throw std::runtime_error(editorparts::missingOperationText().toStdString());
        created = co_await onCreate(title, std::nullopt);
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
    sheet->m_newTitle->clear();
    sheet->refresh();
}

void EditMilestonesSheet::done() {
    if (!beginDone())
        return;
    QList<qint64> changed;
    for (const Row& row : m_rows) {
        if (!row.isChanged())
            continue;
        if (row.editedTitle.trimmed().isEmpty()) {
            setError(QStringLiteral("Milestone title can't be empty."));
            return;
        }
        changed.append(row.id);
    }
    m_isSavingChanges = true;
    refresh();
    startTask(this, "save the milestones", runDone(QPointer<EditMilestonesSheet>(this), changed));
}

QCoro::Task<void> EditMilestonesSheet::runDone(QPointer<EditMilestonesSheet> sheet, QList<qint64> ids) {
    const auto onUpdate = sheet->m_ops.onUpdate;
    // One update at a time; the first failure leaves the rest unsent.
    for (const qint64 id : ids) {
        if (!sheet)
            co_return;
        const int index = sheet->indexOf(id);
        if (index < 0)
            continue;
        const qint64 number = sheet->m_rows.at(index).number;
        const QString title = sheet->m_rows.at(index).editedTitle.trimmed();
        sheet->m_rows[index].isSaving = true;
        std::optional<GitHubIssue::Milestone> updated;
        std::optional<QString> failure;
        try {
            if (!onUpdate)
                throw std::runtime_error(editorparts::missingOperationText().toStdString());
            updated = co_await onUpdate(number, title, std::nullopt);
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
            sheet->m_rows[i] = rowFrom(*updated);
            sheet->rebuildRows();
        }
    }
    if (!sheet)
        co_return;
    sheet->m_isSavingChanges = false;
    sheet->refresh();
    sheet->dismiss();
}

void EditMilestonesSheet::requestDelete(qint64 id) {
    const int index = indexOf(id);
    if (index < 0)
        return;
    const Row target = m_rows.at(index);
    QPointer<EditMilestonesSheet> self(this);
    editorparts::confirmDeletion(
        this, QStringLiteral("Delete Milestone?"),
        QStringLiteral("This will remove the milestone from all issues that use it."), [self, target] {
            if (self) {
                self->setError(std::nullopt);
                startTask(self.data(), "delete a milestone", runDelete(self, target));
            }
        });
}

QCoro::Task<void> EditMilestonesSheet::runDelete(QPointer<EditMilestonesSheet> sheet, Row target) {
    const auto onDelete = sheet->m_ops.onDelete;
    std::optional<QString> failure;
    try {
        if (!onDelete)
            throw std::runtime_error(editorparts::missingOperationText().toStdString());
        co_await onDelete(target.number);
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
        sheet->m_ops.onDeleted(target.number);
}

bool EditMilestonesSheet::hasChangedRows() const {
    return std::any_of(m_rows.cbegin(), m_rows.cend(), [](const Row& row) { return row.isChanged(); });
}

} // namespace quorvel
