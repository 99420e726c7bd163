#include "views/common/EditLabelsSheet.h"

#include "system/Logging.h"
#include "views/common/LabelColorPicker.h"

#include <QHBoxLayout>

namespace quorvel {

EditLabelsSheet::EditLabelsSheet(QWidget* parent, const QList<GitHubIssue::Label>& labels,
                                 Operations operations)
    : NamedRowsSheet(
          parent, {.title = QStringLiteral("Edit Labels"),
                   .width = 420,
                   .nameField = QStringLiteral("Name"),
                   .emptyName = QStringLiteral("Label name can't be empty."),
                   .deleteTitle = QStringLiteral("Delete Label?"),
                   .deleteMessage = QStringLiteral("This will remove the label from all issues that use it."),
                   .createTask = "create a label",
                   .saveTask = "save the labels",
                   .deleteTask = "delete a label"})
    , m_ops(std::move(operations)) {
    QHBoxLayout* newRow = buildForm(QStringLiteral("New Label"), 8);
    newRow->setSpacing(8);
    m_newColor = new LabelColorPicker(QString::fromLatin1(kNewLabelColor), m_form);
    newRow->addWidget(m_newColor);
    finishNewRow(newRow);
    setItems(labels);
}

LabelColorPicker* EditLabelsSheet::rowColorPicker(int index) const {
    return static_cast<LabelColorPicker*>(rowLead(index));
}

EditLabelsSheet::Row EditLabelsSheet::rowFrom(const GitHubIssue::Label& label) const {
    return Row{label.name, label.name, label.name, label.color, label.color, false};
}

QWidget* EditLabelsSheet::makeRowLead(const Row& row, QWidget* line) {
    auto* picker = new LabelColorPicker(row.editedColor, line);
    connect(picker, &LabelColorPicker::colorPicked, this, [this, id = row.id](const QString& color) {
        if (const int i = indexOf(id); i >= 0)
            m_rows[i].editedColor = color;
    });
    return picker;
}

EditLabelsSheet::Call<GitHubIssue::Label> EditLabelsSheet::createCall(const QString& name) const {
    return bound(m_ops.onCreate, name, m_newColor->selectedColor(), std::optional<QString>());
}

EditLabelsSheet::Call<GitHubIssue::Label> EditLabelsSheet::updateCall(const Row& row,
                                                                      const QString& name) const {
    const QString previous = row.originalName;
    const QString color = row.editedColor;
    return [update = bound(m_ops.onUpdate, previous, name, color, std::optional<QString>()), previous, name,
            color]() -> QCoro::Task<GitHubIssue::Label> {
        qCInfo(lcEditLabelsSheet).noquote()
            << QStringLiteral("Submitting label edit original=%1 edited=%2 color=%3")
                   .arg(previous, name, color);
        std::optional<GitHubIssue::Label> updated;
        try {
            updated = co_await call(update);
        } catch (...) {
            qCWarning(lcEditLabelsSheet).noquote()
                << QStringLiteral("Label edit failed original=%1 edited=%2 error=%3")
                       .arg(previous, name, errorDescription(std::current_exception()));
            throw;
        }
        qCInfo(lcEditLabelsSheet).noquote()
            << QStringLiteral("Label edit completed original=%1 returned=%2").arg(previous, updated->name);
        co_return *updated;
    };
}

EditLabelsSheet::Call<void> EditLabelsSheet::deleteCall(const Row& row) const {
    return bound(m_ops.onDelete, row.originalName);
}

void EditLabelsSheet::created(const GitHubIssue::Label& label) {
    if (m_ops.onCreated)
        m_ops.onCreated(label);
}

void EditLabelsSheet::updated(const Row& before, const GitHubIssue::Label& label) {
    if (m_ops.onUpdated)
        m_ops.onUpdated(before.originalName, label);
}

void EditLabelsSheet::deleted(const Row& row) {
    if (m_ops.onDeleted)
        m_ops.onDeleted(row.originalName);
}

} // namespace quorvel
