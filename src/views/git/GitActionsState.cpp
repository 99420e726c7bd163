#include "views/git/GitActionsState.h"

#include "git/GitService.h"
#include "git/MergeError.h"
#include "system/ShellError.h"
#include "system/StartTask.h"

#include <cmath>
#include <exception>

namespace quorvel {

namespace {

template <typename T, typename Signal>
void assign(GitActionsState* self, T& member, const T& value, Signal signal) {
    if (member == value)
        return;
    member = value;
    emit(self->*signal)();
}

// Every banner of a finished action stays this long.
constexpr double kSuccessToastSeconds = 2.5;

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
void GitActionsState::setGeneratedMessage(const QString& value) {
    assign(this, m_generatedMessage, value, &GitActionsState::generatedMessageChanged);
}
void GitActionsState::setPerformingAction(bool value) {
    assign(this, m_isPerformingAction, value, &GitActionsState::isPerformingActionChanged);
}
void GitActionsState::setGeneratedPRTitle(const QString& value) {
    assign(this, m_generatedPRTitle, value, &GitActionsState::generatedPRTitleChanged);
}
void GitActionsState::setGeneratedPRBody(const QString& value) {
    assign(this, m_generatedPRBody, value, &GitActionsState::generatedPRBodyChanged);
}
void GitActionsState::setPrHead(const QString& value) {
    assign(this, m_prHead, value, &GitActionsState::prHeadChanged);
}
void GitActionsState::setPrBase(const QString& value) {
    assign(this, m_prBase, value, &GitActionsState::prBaseChanged);
}
void GitActionsState::setPrOwner(const QString& value) {
    assign(this, m_prOwner, value, &GitActionsState::prOwnerChanged);
}
void GitActionsState::setPrRepo(const QString& value) {
    assign(this, m_prRepo, value, &GitActionsState::prRepoChanged);
}
void GitActionsState::setPrWorkDir(const QString& value) {
    assign(this, m_prWorkDir, value, &GitActionsState::prWorkDirChanged);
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
    emit errorPresented();
}

void GitActionsState::showToast(const QString& message, GitToast::Style style, double seconds) {
    m_currentToast.emplace(message, style);
    emit currentToastChanged();
    m_toastTimer.start(std::max(0, int(std::lround(seconds * 1000.0))));
}

void GitActionsState::runGitAction(std::optional<QString> successMessage, Operation operation) {
    // Tested and set before anything is awaited, so two actions never overlap.
    if (m_isPerformingAction)
        return;
    setPerformingAction(true);
    startTask(this, "run a git action",
              perform(QPointer<GitActionsState>(this), std::move(successMessage), std::move(operation)));
}

QCoro::Task<void> GitActionsState::perform(QPointer<GitActionsState> state,
                                           std::optional<QString> successMessage, Operation operation) {
    bool conflict = false;
    std::optional<QString> failure;
    try {
        co_await operation();
    } catch (const MergeError& error) {
        if (error.kind() == MergeError::Kind::mergeConflict)
            conflict = true;
        else
            failure = error.description();
    } catch (const ShellError& error) {
        failure = error.description();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("The git action failed for an unknown reason.");
    }
    // The window (and this state) may have gone while git ran; git itself ran to its end.
    if (!state)
        co_return;
    if (conflict) {
        state->setShowMergeConflictAlert(true);
    } else if (failure) {
        state->presentError(*failure);
    } else if (successMessage) {
        state->showToast(*successMessage, GitToast::Style::success, kSuccessToastSeconds);
    }
    state->setPerformingAction(false);
}

void GitActionsState::fetch(const QString& directory) {
    runGitAction(QStringLiteral("Fetch complete"), [directory] { return GitService::fetch(directory); });
}

void GitActionsState::pull(const QString& directory) {
    runGitAction(QStringLiteral("Pull complete"), [directory] { return GitService::pull(directory); });
}

void GitActionsState::push(const QString& directory) {
    runGitAction(QStringLiteral("Push complete"),
                 [directory] { return GitService::pushCurrentBranch(directory); });
}

} // namespace quorvel
