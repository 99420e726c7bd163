#include "views/common/EditorSheet.h"

#include "views/common/EditorSheetParts.h"
#include "views/common/Symbols.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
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

QLineEdit* EditorSheet::finishForm(QHBoxLayout* newRow, const QString& placeholder) {
    m_newField = new QLineEdit;
    m_add = new QPushButton(symbols::icon(QStringLiteral("plus")), QStringLiteral("Add"), m_form);
    m_add->setAccessibleName(QStringLiteral("Add"));
    newRow->addWidget(editorparts::framedField(m_newField, placeholder, m_form), 1);
    newRow->addWidget(m_add);
    addWidget(m_form);

    m_error = editorparts::errorLine(this);
    addWidget(m_error);
    m_done = Sheet::addButton(QStringLiteral("Done"));
    m_done->setAutoDefault(false);

    connect(m_newField, &QLineEdit::textChanged, this, &EditorSheet::refresh);
    connect(m_add, &QPushButton::clicked, this, [this] {
        // "Add" turns disabled while it works: pressed by keys, the keys go back to the new name,
        // ready for the next one, instead of being dropped.
        if (m_add->hasFocus())
            m_newField->setFocus(Qt::TabFocusReason);
        add();
    });
    connect(m_done, &QPushButton::clicked, this, &EditorSheet::done);
    orderTabsAsLaidOut();
    return m_newField;
}

namespace {
constexpr auto kRowKey = "editorRowKey";
} // namespace

EditorSheet::RowLine EditorSheet::addRowLine(const std::function<QWidget*(QWidget* line)>& makeLead,
                                             const QString& text, const QString& placeholder,
                                             const QVariant& rowKey) {
    auto* line = new QWidget(m_existing);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);
    QWidget* lead = makeLead(line);
    auto* name = new QLineEdit(text);
    auto* trash = editorparts::trashButton(line);
    name->setProperty(kRowKey, rowKey);
    if (lead)
        layout->addWidget(lead);
    layout->addWidget(editorparts::framedField(name, placeholder, line), 1);
    layout->addWidget(trash);
    m_rowsLayout->addWidget(line);
    return {lead, name, trash};
}

void EditorSheet::clearRows() {
    m_rowFocus.reset();
    if (auto* field = qobject_cast<QLineEdit*>(focusWidget());
        field && field->property(kRowKey).isValid() && m_existing->isAncestorOf(field))
        m_rowFocus = FieldFocus{field->property(kRowKey), field->cursorPosition(), field->selectionStart(),
                                int(field->selectedText().size())};
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void EditorSheet::finishRows(bool hasRows) {
    m_existing->setVisible(hasRows);
    refresh();
    adjustSize();
    // Rows made now would otherwise come after "Done" for the Tab key.
    orderTabsAsLaidOut();
    if (!m_rowFocus)
        return;
    const FieldFocus focus = *m_rowFocus;
    m_rowFocus.reset();
    for (QLineEdit* field : m_existing->findChildren<QLineEdit*>()) {
        if (field->property(kRowKey) != focus.rowKey)
            continue;
        field->setFocus(Qt::OtherFocusReason);
        if (focus.selectionStart >= 0)
            field->setSelection(focus.selectionStart, focus.selectionLength);
        else
            field->setCursorPosition(focus.cursor);
        return;
    }
}

bool EditorSheet::keepsOpen() const {
    return m_isCreating || m_isSavingChanges || hasChangedRows() ||
           (m_newField && !m_newField->text().trimmed().isEmpty());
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
    // No shortcuts: Return does not press "Done" (Escape is asked of keepsOpen).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    Sheet::keyPressEvent(event);
}

} // namespace quorvel
