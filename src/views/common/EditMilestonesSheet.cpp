#include "views/common/EditMilestonesSheet.h"

#include "views/common/EditorSheetParts.h"
#include "views/common/ErrorDescription.h"
#include "views/common/Symbols.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

EditMilestonesSheet::EditMilestonesSheet(QWidget* parent, const QList<GitHubIssue::Milestone>& milestones,
                                         Operations operations)
    : Sheet(parent, QStringLiteral("Edit Milestones"))
    , m_ops(std::move(operations)) {
    setFixedWidth(400);
    for (const GitHubIssue::Milestone& milestone : milestones)
        m_rows.append(rowFrom(milestone));
    addTitle(QStringLiteral("Edit Milestones"));

    m_form = new QWidget(this);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(16);

    m_existing = new QWidget(m_form);
    auto* existing = new QVBoxLayout(m_existing);
    existing->setContentsMargins(0, 0, 0, 0);
    existing->setSpacing(2);
    existing->addWidget(editorparts::caption(QStringLiteral("Existing"), m_existing));
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(0);
    existing->addLayout(m_rowsLayout);
    form->addWidget(m_existing);

    auto* newSection = new QVBoxLayout;
    newSection->setSpacing(4);
    newSection->addWidget(editorparts::caption(QStringLiteral("New Milestone"), m_form));
    auto* newRow = new QHBoxLayout;
    m_newTitle = new QLineEdit;
    m_add = new QPushButton(symbols::icon(QStringLiteral("plus")), QStringLiteral("Add"), m_form);
    m_add->setAccessibleName(QStringLiteral("Add"));
    newRow->addWidget(editorparts::framedField(m_newTitle, QStringLiteral("Title"), m_form), 1);
    newRow->addWidget(m_add);
    newSection->addLayout(newRow);
    form->addLayout(newSection);
    addWidget(m_form);

    m_error = editorparts::errorLine(this);
    addWidget(m_error);
    m_done = Sheet::addButton(QStringLiteral("Done"));
    m_done->setAutoDefault(false);

    connect(m_newTitle, &QLineEdit::textChanged, this, &EditMilestonesSheet::refresh);
    connect(m_add, &QPushButton::clicked, this, &EditMilestonesSheet::add);
    connect(m_done, &QPushButton::clicked, this, &EditMilestonesSheet::done);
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
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rowFields.clear();
    for (const Row& row : m_rows) {
        const qint64 id = row.id;
        auto* line = new QWidget(m_existing);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(8);
        auto* title = new QLineEdit(row.editedTitle);
        auto* trash = editorparts::trashButton(line);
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
    m_existing->setVisible(!m_rows.isEmpty());
    refresh();
    adjustSize();
}

void EditMilestonesSheet::refresh() {
    m_add->setEnabled(!m_newTitle->text().trimmed().isEmpty() && !m_isCreating);
    m_done->setEnabled(!m_isCreating && !m_isSavingChanges);
    m_form->setEnabled(!m_isSavingChanges);
    editorparts::showError(m_error, m_errorMessage);
}

void EditMilestonesSheet::setError(const std::optional<QString>& message) {
    m_errorMessage = message;
    refresh();
}

void EditMilestonesSheet::add() {
    const QString title = m_newTitle->text().trimmed();
    if (title.isEmpty() || m_isCreating)
        return;
    m_isCreating = true;
    setError(std::nullopt);
    runAdd(QPointer<EditMilestonesSheet>(this), title);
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
    if (m_isCreating || m_isSavingChanges)
        return;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    setError(std::nullopt);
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
    runDone(QPointer<EditMilestonesSheet>(this), changed);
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
                runDelete(self, target);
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
}

void EditMilestonesSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        (event->key() == Qt::Key_Escape && (m_isCreating || m_isSavingChanges))) {
        event->accept();
        return;
    }
    Sheet::keyPressEvent(event);
}

void EditMilestonesSheet::closeEvent(QCloseEvent* event) {
    if (m_isSavingChanges) {
        event->ignore();
        return;
    }
    Sheet::closeEvent(event);
}

void EditMilestonesSheet::reject() {
    if (m_isSavingChanges)
        return;
    Sheet::reject();
}

} // namespace quorvel
