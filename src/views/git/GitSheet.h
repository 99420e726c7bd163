#pragma once

#include "system/ShellExecutor.h"
#include "views/common/Sheet.h"

#include <QList>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;

namespace quorvel {

class Preferences;

// The frame the git sheets share: 420 wide, a heading, the sheet's own fields, the "Always …
// directly" toggle (its key written on every change, also before "Cancel"), a red error line, a
// line saying what runs, and the button row. Running the action disables everything and awaits
// the operation: success closes the sheet; a failure shows its text and lets the user edit and
// run again. Meanwhile closing the window does nothing, and Escape and "Cancel" do nothing unless
// the run can be cancelled: then they stop it (its git and what git started), and the sheet
// closes once it has stopped.
class GitSheet : public Sheet {
    Q_OBJECT
public:
    using Operation = std::function<QCoro::Task<void>()>;

    GitSheet(QWidget* parent, const QString& heading, Preferences* preferences, const QString& skipKey,
             const QString& toggleText, const QString& actionText);

    QCheckBox* skipToggle() const { return m_toggle; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* progressLabel() const { return m_progress; }
    // What runs now ("Running the pre-commit hook…"), shown while the action runs.
    void setProgress(const QString& text);
    QPushButton* actionButton() const { return defaultButton(); }
    bool isRunning() const { return m_running; }
    std::optional<QString> errorMessage() const;

    // The readable text of a failed git or GitHub operation.
    static QString describe(const std::exception_ptr& error);

protected:
    // Places a field between the heading and the toggle.
    void addField(QWidget* field);
    // Whether the action can run now (besides not running already).
    virtual bool canSubmit() const { return true; }
    // A failure the sheet handles itself (the merge conflict): true when handled.
    virtual bool handleFailure(const std::exception_ptr&) { return false; }
    void updateActionEnabled();
    void run(Operation operation);
    // As above, with Cancel and Escape stopping the run through `cancellation`.
    void run(Operation operation, CancellationHandle cancellation);
    bool keepsOpen() const override { return m_running; }

private:
    static QCoro::Task<void> perform(QPointer<GitSheet> sheet, Operation operation);
    void setRunning(bool running);
    void cancelRun();

    int m_fieldInsertIndex = 1;
    QCheckBox* m_toggle;
    QLabel* m_error;
    QLabel* m_progress;
    bool m_running = false;
    CancellationHandle m_cancellation;
};

} // namespace quorvel
