#include "views/board/sidebar/RenameSessionSheet.h"

#include <QLineEdit>
#include <QPushButton>

namespace quorvel {

RenameSessionSheet::RenameSessionSheet(const QString& text, QWidget* parent)
    : Sheet(parent, QStringLiteral("Rename Session"))
    , m_field(new QLineEdit(text, this)) {
    setFixedWidth(340);
    addTitle(QStringLiteral("Rename Session"));
    addMessage(
        QStringLiteral("Enter a custom name for this session. Leave empty to use the auto-generated title."));
    m_field->setPlaceholderText(QStringLiteral("Session name"));
    m_field->setAccessibleName(QStringLiteral("Session name"));
    m_field->selectAll();
    addWidget(m_field);
    addCancelButton();
    QPushButton* rename = addDefaultButton(QStringLiteral("Rename"));
    connect(m_field, &QLineEdit::textEdited, this, &RenameSessionSheet::textEdited);
    connect(rename, &QPushButton::clicked, this, [this] {
        emit renameRequested(m_field->text());
        accept();
    });
    setFocusProxy(m_field);
}

} // namespace quorvel
