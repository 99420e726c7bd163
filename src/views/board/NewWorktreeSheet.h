#pragma once

#include "views/common/Sheet.h"

class QLineEdit;

namespace quorvel {

class QuorvelBoardViewModel;

// Asks for the name of a new git worktree and starts an agent session in it. The name lives in
// the board view model, so a sheet closed without "Cancel" shows it again next time; "Cancel"
// clears it. "Create" launches (the launch closes the sheet) when the sheet knows its project.
class NewWorktreeSheet : public Sheet {
    Q_OBJECT
public:
    NewWorktreeSheet(QuorvelBoardViewModel* boardViewModel, QWidget* parent);

    QLineEdit* nameField() const { return m_name; }

private:
    void create();

    QuorvelBoardViewModel* m_board;
    QLineEdit* m_name;
};

} // namespace quorvel
