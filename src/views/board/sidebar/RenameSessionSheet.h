#pragma once

#include "views/common/Sheet.h"

class QLineEdit;

namespace quorvel {

// "Rename Session": a field for the session's own name; an empty name brings the generated
// title back. It only reports the text; the sidebar renames.
class RenameSessionSheet : public Sheet {
    Q_OBJECT
public:
    RenameSessionSheet(const QString& text, QWidget* parent);

    QLineEdit* field() const { return m_field; }

signals:
    void renameRequested(const QString& text);
    void textEdited(const QString& text);

private:
    QLineEdit* m_field;
};

} // namespace quorvel
