#include "views/common/EditorSheet.h"

#include "views/common/EditorSheetParts.h"
#include "views/common/Symbols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

EditorSheet::EditorSheet(QWidget* parent, const QString& title, int width)
    : Sheet(parent, title) {
    setFixedWidth(width);
    addTitle(title);
}

QHBoxLayout* EditorSheet::buildForm(const QString& newCaption, int newSectionSpacing) {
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
    newSection->setSpacing(newSectionSpacing);
    newSection->addWidget(editorparts::caption(newCaption, m_form));
    auto* newRow = new QHBoxLayout;
    newSection->addLayout(newRow);
    form->addLayout(newSection);
    return newRow;
}

QPushButton* EditorSheet::createAddButton() {
    m_add = new QPushButton(symbols::icon(QStringLiteral("plus")), QStringLiteral("Add"), m_form);
    m_add->setAccessibleName(QStringLiteral("Add"));
    return m_add;
}

void EditorSheet::finishForm(QLineEdit* newField) {
    m_newField = newField;
    addWidget(m_form);

    m_error = editorparts::errorLine(this);
    addWidget(m_error);
    m_done = Sheet::addButton(QStringLiteral("Done"));
    m_done->setAutoDefault(false);

    connect(m_newField, &QLineEdit::textChanged, this, &EditorSheet::refresh);
    connect(m_add, &QPushButton::clicked, this, &EditorSheet::add);
    connect(m_done, &QPushButton::clicked, this, &EditorSheet::done);
}

void EditorSheet::clearRows() {
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void EditorSheet::finishRows(bool hasRows) {
    m_existing->setVisible(hasRows);
    refresh();
    adjustSize();
}

void EditorSheet::refresh() {
    m_add->setEnabled(!m_newField->text().trimmed().isEmpty() && !m_isCreating);
    m_done->setEnabled(!m_isCreating && !m_isSavingChanges);
    m_form->setEnabled(!m_isSavingChanges);
    editorparts::showError(m_error, m_errorMessage);
}

void EditorSheet::setError(const std::optional<QString>& message) {
    m_errorMessage = message;
    refresh();
}

bool EditorSheet::beginDone() {
    if (m_isCreating || m_isSavingChanges)
        return false;
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    setError(std::nullopt);
    return true;
}

void EditorSheet::keyPressEvent(QKeyEvent* event) {
    // No shortcuts: Return does not press "Done"; Escape leaves only when nothing is in flight.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        (event->key() == Qt::Key_Escape && (m_isCreating || m_isSavingChanges))) {
        event->accept();
        return;
    }
    Sheet::keyPressEvent(event);
}

} // namespace quorvel
