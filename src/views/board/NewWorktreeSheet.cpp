#include "views/board/NewWorktreeSheet.h"

#include "app/QuorvelBoardViewModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorvel {

NewWorktreeSheet::NewWorktreeSheet(QuorvelBoardViewModel* boardViewModel, QWidget* parent)
    : Sheet(parent, QStringLiteral("New Worktree"))
    , m_board(boardViewModel)
    , m_name(new QLineEdit(this)) {
    setObjectName(QStringLiteral("newWorktreeSheet"));
    setFixedWidth(320);
    addTitle(QStringLiteral("New Worktree"))->setAlignment(Qt::AlignHCenter);
    m_name->setPlaceholderText(QStringLiteral("Worktree name (e.g. feature-auth)"));
    m_name->setAccessibleName(QStringLiteral("Worktree name (e.g. feature-auth)"));
    m_name->setText(m_board->newWorktreeName());
    addWidget(m_name);
    QPushButton* cancel = addCancelButton();
    QPushButton* create = addDefaultButton(QStringLiteral("Create"));
    create->setEnabled(!m_board->newWorktreeName().isEmpty());

    connect(m_name, &QLineEdit::textEdited, m_board, &QuorvelBoardViewModel::setNewWorktreeName);
    connect(m_board, &QuorvelBoardViewModel::newWorktreeNameChanged, this, [this, create] {
        if (m_name->text() != m_board->newWorktreeName())
            m_name->setText(m_board->newWorktreeName());
        create->setEnabled(!m_board->newWorktreeName().isEmpty());
    });
    connect(cancel, &QPushButton::clicked, m_board, [this] { m_board->setNewWorktreeName(QString()); });
    connect(create, &QPushButton::clicked, this, &NewWorktreeSheet::create);
}

void NewWorktreeSheet::create() {
    const std::optional<QString> project = m_board->newWorktreeProjectPath();
    if (!project)
        return;
    m_board->startSessionInNewWorktree(m_board->newWorktreeName(), *project);
}

} // namespace quorvel
