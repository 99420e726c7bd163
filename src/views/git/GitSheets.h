#pragma once

#include "views/git/GitSheet.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace quorvel {

// "Commit & Push": the proposed message, editable; Return in the field runs the action. While it
// runs, the sheet says which step runs (a pre-commit hook can take minutes) and Cancel stops it.
class CommitAndPushSheet : public GitSheet {
    Q_OBJECT
public:
    // Runs the commit: tells each step through `onStep`, stops when `cancellation` is cancelled.
    using CommitOperation = std::function<QCoro::Task<void>(
        QString message, std::function<void(const QString&)> onStep, CancellationHandle cancellation)>;

    CommitAndPushSheet(QWidget* parent, Preferences* preferences, const QString& defaultMessage,
                       CommitOperation onCommitAndPush);
    QLineEdit* messageField() const { return m_message; }
    void submit();

protected:
    bool canSubmit() const override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_message;
    CommitOperation m_operation;
};

// "Create Pull Request": title (required, trimmed) and description (sent as typed; Return adds a
// line break in it).
class CreatePRSheet : public GitSheet {
    Q_OBJECT
public:
    using CreateOperation = std::function<QCoro::Task<void>(QString title, QString body)>;

    CreatePRSheet(QWidget* parent, Preferences* preferences, const QString& defaultTitle,
                  const QString& defaultBody, CreateOperation onCreatePR);
    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* descriptionField() const { return m_body; }
    void submit();

protected:
    bool canSubmit() const override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_title;
    QPlainTextEdit* m_body;
    CreateOperation m_operation;
};

// "Merge <branch>": confirms fetching and merging origin's default branch. A conflict closes the
// sheet, then hands over to `onConflict`.
class MergeMainSheet : public GitSheet {
    Q_OBJECT
public:
    MergeMainSheet(QWidget* parent, Preferences* preferences, const QString& defaultBranch, Operation onMerge,
                   std::function<void()> onConflict);
    QLabel* explanation() const { return m_explanation; }
    void submit();

protected:
    bool handleFailure(const std::exception_ptr& error) override;

private:
    QLabel* m_explanation;
    Operation m_operation;
    std::function<void()> m_onConflict;
};

} // namespace quorvel
