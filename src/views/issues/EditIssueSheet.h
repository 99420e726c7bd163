#pragma once

#include "model/GitHubIssue.h"
#include "model/SettingsKeys.h"
#include "views/common/EditLabelsSheet.h"
#include "views/common/EditMilestonesSheet.h"
#include "views/common/Sheet.h"
#include "views/issues/IssueEditing.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QWidget;

namespace quorvel {

class Preferences;

// The sheet that creates an issue (the board's "Add Issue") or edits one (the issue pane). It
// validates and trims the input, works out what changed, calls `onSave` once and closes, or shows
// the failure in red and stays open with everything typed. Return, Escape and closing do nothing
// while a save runs.
class EditIssueSheet : public Sheet {
    Q_OBJECT
public:
    struct Inputs {
        std::optional<GitHubIssue> issue; // none: create mode
        // (display name, "owner/name"); create mode only.
        QList<QPair<QString, QString>> availableRepos;
        std::function<QList<GitHubIssue::Label>(const QString& repoFullName)> labelsForRepo;
        std::function<QList<GitHubIssue::Milestone>(const QString& repoFullName)> milestonesForRepo;
        // Throws (GitHubClientError or any std::exception) to keep the sheet open.
        std::function<QCoro::Task<void>(IssueSaveArguments args)> onSave;
        // The editors' GitHub work; "Edit Labels…" and "Edit Milestones…" are offered only with a
        // create operation. The sheet keeps its lists and choices current from their results.
        EditLabelsSheet::Operations labelOperations;
        EditMilestonesSheet::Operations milestoneOperations;
    };

    EditIssueSheet(QWidget* parent, Inputs inputs, Preferences* preferences);

    bool isCreateMode() const { return !m_inputs.issue.has_value(); }
    bool isSaving() const { return m_isSaving; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    const IssueDraft& draft() const { return m_draft; }
    const std::optional<QString>& selectedRepoFullName() const { return m_selectedRepo; }
    const QList<GitHubIssue::Label>& currentLabels() const { return m_labels.labels; }
    const QList<GitHubIssue::Milestone>& currentMilestones() const { return m_milestones; }
    bool isSaveDisabled() const;

    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* bodyField() const { return m_body; }
    QToolButton* milestoneMenuButton() const { return m_milestoneButton; }
    QToolButton* labelsMenuButton() const { return m_labelsButton; }
    QComboBox* projectPicker() const { return m_projectPicker; }

    void setSelectedRepoFullName(const std::optional<QString>& repo);
    void setMilestone(const std::optional<qint64>& number);
    void toggleLabel(const QString& name);
    void saveIssue();
    // Opens the label or milestone editor over the sheet.
    EditLabelsSheet* editLabels();
    EditMilestonesSheet* editMilestones();

signals:
    void saved();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool keepsOpen() const override { return m_isSaving; }

private:
    static QCoro::Task<void> runSave(QPointer<EditIssueSheet> sheet, IssueSaveArguments args,
                                     std::function<QCoro::Task<void>(IssueSaveArguments)> onSave);
    void refresh();
    void rebuildMilestoneMenu();
    void rebuildLabelsMenu();
    void setSaving(bool saving);

    Inputs m_inputs;
    QPointer<Preferences> m_preferences;
    IssueDraft m_draft;
    std::optional<QString> m_selectedRepo;
    LabelSelection m_labels;
    QList<GitHubIssue::Milestone> m_milestones;
    bool m_isSaving = false;
    std::optional<QString> m_errorMessage;
    // (repository, trimmed title) of a create GitHub may have made without confirming it: saving
    // that same issue again could make a duplicate, so Save waits for a change.
    std::optional<QPair<QString, QString>> m_unconfirmedCreate;

    QComboBox* m_projectPicker = nullptr;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QToolButton* m_milestoneButton = nullptr;
    QToolButton* m_labelsButton = nullptr;
    QWidget* m_badgeRow = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_form = nullptr;
    QPointer<QDialog> m_editor;
};

} // namespace quorvel
