#pragma once

#include "app/MainMenuCommands.h"
#include "model/GitToast.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

// The state of one board window's git actions: the one action that may run at a time, which
// confirmation sheet or alert is up, the error to show, the texts proposed to the sheets, and the
// transient banner. The board presents the sheets and alerts from these flags and closing one
// writes its flag back to false. Main thread only; every setter notifies only on a change.
class GitActionsState : public QObject, public ToastTarget {
    Q_OBJECT
    Q_PROPERTY(
        bool showCommitSheet READ showCommitSheet WRITE setShowCommitSheet NOTIFY showCommitSheetChanged)
    Q_PROPERTY(bool showError READ showError WRITE setShowError NOTIFY showErrorChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(QString generatedMessage READ generatedMessage WRITE setGeneratedMessage NOTIFY
                   generatedMessageChanged)
    Q_PROPERTY(bool isPerformingAction READ isPerformingAction NOTIFY isPerformingActionChanged)
    Q_PROPERTY(bool showMergeSheet READ showMergeSheet WRITE setShowMergeSheet NOTIFY showMergeSheetChanged)
    Q_PROPERTY(bool showMergeConflictAlert READ showMergeConflictAlert WRITE setShowMergeConflictAlert NOTIFY
                   showMergeConflictAlertChanged)
    Q_PROPERTY(QString detectedDefaultBranch READ detectedDefaultBranch WRITE setDetectedDefaultBranch NOTIFY
                   detectedDefaultBranchChanged)
    Q_PROPERTY(bool showCreatePRSheet READ showCreatePRSheet WRITE setShowCreatePRSheet NOTIFY
                   showCreatePRSheetChanged)
    Q_PROPERTY(QString generatedPRTitle READ generatedPRTitle WRITE setGeneratedPRTitle NOTIFY
                   generatedPRTitleChanged)
    Q_PROPERTY(
        QString generatedPRBody READ generatedPRBody WRITE setGeneratedPRBody NOTIFY generatedPRBodyChanged)
    Q_PROPERTY(QString prHead READ prHead WRITE setPrHead NOTIFY prHeadChanged)
    Q_PROPERTY(QString prBase READ prBase WRITE setPrBase NOTIFY prBaseChanged)
    Q_PROPERTY(QString prOwner READ prOwner WRITE setPrOwner NOTIFY prOwnerChanged)
    Q_PROPERTY(QString prRepo READ prRepo WRITE setPrRepo NOTIFY prRepoChanged)
    Q_PROPERTY(QString prWorkDir READ prWorkDir WRITE setPrWorkDir NOTIFY prWorkDirChanged)
    Q_PROPERTY(bool commitSheetSucceeded READ commitSheetSucceeded WRITE setCommitSheetSucceeded NOTIFY
                   commitSheetSucceededChanged)
    Q_PROPERTY(bool mergeSheetSucceeded READ mergeSheetSucceeded WRITE setMergeSheetSucceeded NOTIFY
                   mergeSheetSucceededChanged)
    Q_PROPERTY(bool createPRSheetSucceeded READ createPRSheetSucceeded WRITE setCreatePRSheetSucceeded NOTIFY
                   createPRSheetSucceededChanged)
public:
    // A git operation run under the busy flag; it reports failure by throwing.
    using Operation = std::function<QCoro::Task<void>()>;

    explicit GitActionsState(QObject* parent = nullptr);

    bool showError() const { return m_showError; }
    void setShowError(bool value);
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    void setErrorMessage(const std::optional<QString>& value);
    const QString& generatedMessage() const { return m_generatedMessage; }
    void setGeneratedMessage(const QString& value);
    bool isPerformingAction() const { return m_isPerformingAction; }
    bool showCommitSheet() const { return m_showCommitSheet; }
    void setShowCommitSheet(bool value);
    bool showMergeSheet() const { return m_showMergeSheet; }
    void setShowMergeSheet(bool value);
    bool showCreatePRSheet() const { return m_showCreatePRSheet; }
    void setShowCreatePRSheet(bool value);
    bool showMergeConflictAlert() const { return m_showMergeConflictAlert; }
    void setShowMergeConflictAlert(bool value);
    const QString& generatedPRTitle() const { return m_generatedPRTitle; }
    void setGeneratedPRTitle(const QString& value);
    const QString& generatedPRBody() const { return m_generatedPRBody; }
    void setGeneratedPRBody(const QString& value);
    const QString& prHead() const { return m_prHead; }
    void setPrHead(const QString& value);
    const QString& prBase() const { return m_prBase; }
    void setPrBase(const QString& value);
    const QString& prOwner() const { return m_prOwner; }
    void setPrOwner(const QString& value);
    const QString& prRepo() const { return m_prRepo; }
    void setPrRepo(const QString& value);
    const QString& prWorkDir() const { return m_prWorkDir; }
    void setPrWorkDir(const QString& value);
    bool commitSheetSucceeded() const { return m_commitSheetSucceeded; }
    void setCommitSheetSucceeded(bool value);
    bool mergeSheetSucceeded() const { return m_mergeSheetSucceeded; }
    void setMergeSheetSucceeded(bool value);
    bool createPRSheetSucceeded() const { return m_createPRSheetSucceeded; }
    void setCreatePRSheetSucceeded(bool value);
    const QString& detectedDefaultBranch() const { return m_detectedDefaultBranch; }
    void setDetectedDefaultBranch(const QString& value);
    const std::optional<GitToast>& currentToast() const { return m_currentToast; }

    // Reports a failed action: the "Error" alert with the failure's own text.
    void presentError(const QString& message);
    // Shows a banner for `seconds`, replacing any banner on screen.
    void showToast(const QString& message, GitToast::Style style, double seconds) override;

    // Runs `operation` unless another action is running (then it is dropped, not queued). Success
    // shows `successMessage` as a banner when there is one; a merge conflict raises the "Merge
    // Conflict" alert; any other failure the "Error" alert with its text. The busy flag is set
    // before this returns and cleared after every outcome. A running action cannot be cancelled:
    // its git child runs to its end even when this state is gone meanwhile.
    void runGitAction(std::optional<QString> successMessage, Operation operation);

    // The toolbar's remote actions in a working folder.
    void fetch(const QString& directory);
    void pull(const QString& directory);
    void push(const QString& directory);

signals:
    void showErrorChanged();
    void errorMessageChanged();
    void generatedMessageChanged();
    void isPerformingActionChanged();
    void showCommitSheetChanged();
    void showMergeSheetChanged();
    void showCreatePRSheetChanged();
    void showMergeConflictAlertChanged();
    void generatedPRTitleChanged();
    void generatedPRBodyChanged();
    void prHeadChanged();
    void prBaseChanged();
    void prOwnerChanged();
    void prRepoChanged();
    void prWorkDirChanged();
    void commitSheetSucceededChanged();
    void mergeSheetSucceededChanged();
    void createPRSheetSucceededChanged();
    void detectedDefaultBranchChanged();
    void currentToastChanged();
    // A failure was reported, also while the "Error" alert is already up.
    void errorPresented();

private:
    static QCoro::Task<void> perform(QPointer<GitActionsState> state, std::optional<QString> successMessage,
                                     Operation operation);
    void setPerformingAction(bool value);

    bool m_showError = false;
    std::optional<QString> m_errorMessage;
    QString m_generatedMessage;
    bool m_isPerformingAction = false;
    bool m_showCommitSheet = false;
    bool m_showMergeSheet = false;
    bool m_showCreatePRSheet = false;
    bool m_showMergeConflictAlert = false;
    QString m_generatedPRTitle;
    QString m_generatedPRBody;
    QString m_prHead;
    QString m_prBase;
    QString m_prOwner;
    QString m_prRepo;
    QString m_prWorkDir;
    bool m_commitSheetSucceeded = false;
    bool m_mergeSheetSucceeded = false;
    bool m_createPRSheetSucceeded = false;
    QString m_detectedDefaultBranch = QStringLiteral("main");
    std::optional<GitToast> m_currentToast;
    QTimer m_toastTimer;
};

} // namespace quorvel
