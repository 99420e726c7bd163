#include "views/git/GitActionsState.h"

#include <cmath>

namespace quorvel {

namespace {

template <typename T, typename Signal>
void assign(GitActionsState* self, T& member, const T& value, Signal signal) {
    if (member == value)
        return;
    member = value;
    emit(self->*signal)();
}

} // namespace

GitActionsState::GitActionsState(QObject* parent)
    : QObject(parent) {
    m_toastTimer.setSingleShot(true);
    connect(&m_toastTimer, &QTimer::timeout, this, [this] {
        m_currentToast.reset();
        emit currentToastChanged();
    });
}

void GitActionsState::setShowError(bool value) {
    assign(this, m_showError, value, &GitActionsState::showErrorChanged);
}
void GitActionsState::setErrorMessage(const std::optional<QString>& value) {
    assign(this, m_errorMessage, value, &GitActionsState::errorMessageChanged);
}
void GitActionsState::setShowCommitSheet(bool value) {
    assign(this, m_showCommitSheet, value, &GitActionsState::showCommitSheetChanged);
}
void GitActionsState::setShowMergeSheet(bool value) {
    assign(this, m_showMergeSheet, value, &GitActionsState::showMergeSheetChanged);
}
void GitActionsState::setShowCreatePRSheet(bool value) {
    assign(this, m_showCreatePRSheet, value, &GitActionsState::showCreatePRSheetChanged);
}
void GitActionsState::setShowMergeConflictAlert(bool value) {
    assign(this, m_showMergeConflictAlert, value, &GitActionsState::showMergeConflictAlertChanged);
}
void GitActionsState::setCommitSheetSucceeded(bool value) {
    assign(this, m_commitSheetSucceeded, value, &GitActionsState::commitSheetSucceededChanged);
}
void GitActionsState::setMergeSheetSucceeded(bool value) {
    assign(this, m_mergeSheetSucceeded, value, &GitActionsState::mergeSheetSucceededChanged);
}
void GitActionsState::setCreatePRSheetSucceeded(bool value) {
    assign(this, m_createPRSheetSucceeded, value, &GitActionsState::createPRSheetSucceededChanged);
}
void GitActionsState::setDetectedDefaultBranch(const QString& value) {
    assign(this, m_detectedDefaultBranch, value, &GitActionsState::detectedDefaultBranchChanged);
}

void GitActionsState::presentError(const QString& message) {
    setErrorMessage(message);
    setShowError(true);
}

void GitActionsState::showToast(const QString& message, GitToast::Style style, double seconds) {
    m_currentToast.emplace(message, style);
    emit currentToastChanged();
    m_toastTimer.start(std::max(0, int(std::lround(seconds * 1000.0))));
}

} // namespace quorvel
