#pragma once

#include "app/MainMenuCommands.h"
#include "model/GitToast.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace quorvel {

// The state of one board window's git actions: which confirmation sheet or alert is up, the
// error to show, the default branch a merge names, and the transient banner. The board presents
// the sheets and alerts from these flags and closing one writes its flag back to false. Main
// thread only; every setter notifies only on a change.
class GitActionsState : public QObject, public ToastTarget {
    Q_OBJECT
public:
    explicit GitActionsState(QObject* parent = nullptr);

    bool showError() const { return m_showError; }
    void setShowError(bool value);
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::optional<QString>& value);
    bool showCommitSheet() const { return m_showCommitSheet; }
    void setShowCommitSheet(bool value);
    bool showMergeSheet() const { return m_showMergeSheet; }
    void setShowMergeSheet(bool value);
    bool showCreatePRSheet() const { return m_showCreatePRSheet; }
    void setShowCreatePRSheet(bool value);
    bool showMergeConflictAlert() const { return m_showMergeConflictAlert; }
    void setShowMergeConflictAlert(bool value);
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

signals:
    void showErrorChanged();
    void errorMessageChanged();
    void showCommitSheetChanged();
    void showMergeSheetChanged();
    void showCreatePRSheetChanged();
    void showMergeConflictAlertChanged();
    void commitSheetSucceededChanged();
    void mergeSheetSucceededChanged();
    void createPRSheetSucceededChanged();
    void detectedDefaultBranchChanged();
    void currentToastChanged();

private:
    bool m_showError = false;
    std::optional<QString> m_errorMessage;
    bool m_showCommitSheet = false;
    bool m_showMergeSheet = false;
    bool m_showCreatePRSheet = false;
    bool m_showMergeConflictAlert = false;
    bool m_commitSheetSucceeded = false;
    bool m_mergeSheetSucceeded = false;
    bool m_createPRSheetSucceeded = false;
    QString m_detectedDefaultBranch = QStringLiteral("main");
    std::optional<GitToast> m_currentToast;
    QTimer m_toastTimer;
};

} // namespace quorvel
