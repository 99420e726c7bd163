#pragma once

#include "model/AgentSession.h"

#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

// A small form shown inside the popover, over its content: a separate dialog window would close
// the popup. Return presses the default button, Escape closes the panel only.
class PopoverPanel : public QFrame {
    Q_OBJECT
public:
    explicit PopoverPanel(QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QPushButton* defaultButton() const { return m_default; }

signals:
    // The panel is done (either button, Return or Escape); its host removes it.
    void finished();

protected:
    // The field, and a "Cancel" and a default button at the end of `layout`.
    void addButtons(QVBoxLayout* layout, const QString& defaultText);
    virtual void accept() = 0;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    QLineEdit* m_field = nullptr;
    QPushButton* m_default = nullptr;
};

// "Rename Session": a custom name for a session, or none to go back to the generated title.
class RenamePanel : public PopoverPanel {
    Q_OBJECT
public:
    RenamePanel(const AgentSession& session,
                std::function<void(const AgentSession&, const QString&)> onRename, QWidget* parent = nullptr);

    const AgentSession& session() const { return m_session; }

protected:
    void accept() override;

private:
    AgentSession m_session;
    std::function<void(const AgentSession&, const QString&)> m_onRename;
};

// "New Worktree": a worktree name for the selected project. A name the launch refuses keeps the
// panel open with the reason.
class NewWorktreePanel : public PopoverPanel {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;

    // `create` starts the session and returns why it could not, or none.
    NewWorktreePanel(const std::optional<QString>& projectFolder,
                     std::function<std::optional<QString>(const QString& name)> create,
                     QWidget* parent = nullptr);

    QLabel* errorLabel() const { return m_error; }

protected:
    void accept() override;

private:
    std::function<std::optional<QString>(const QString&)> m_create;
    QLabel* m_error;
};

} // namespace quorvel
