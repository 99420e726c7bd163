#include "views/onboarding/OnboardingViewModel.h"

#include "app/BrowserSignIn.h"
#include "github/GitHubAuthService.h"
#include "sessions/NotificationCenter.h"
#include "system/AnalyticsClient.h"
#include "system/FileAccessChecker.h"
#include "system/HomeDirectory.h"
#include "system/KeychainError.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>

namespace quorvel {

std::optional<OnboardingViewModel::Step> OnboardingViewModel::stepFromRaw(int raw) {
    if (raw < 0 || raw >= kStepCount)
        return std::nullopt;
    return static_cast<Step>(raw);
}

QString OnboardingViewModel::continueTitle(Step step) {
    switch (step) {
    case Step::welcome:
        return QStringLiteral("Get Started");
    case Step::ready:
        return QStringLiteral("Open Quorvel Board");
    default:
        return QStringLiteral("Continue");
    }
}

OnboardingViewModel::OnboardingViewModel(QObject* parent)
    : QObject(parent)
    , sendSignal([](AnalyticsSignal signal) { AnalyticsClient::shared().send(signal); }) {}

void OnboardingViewModel::setCurrentStep(Step step) {
    if (m_currentStep == step)
        return;
    m_currentStep = step;
    emit currentStepChanged();
}

bool OnboardingViewModel::advance() {
    if (m_currentStep == Step::ready)
        return false;
    if (const auto next = stepFromRaw(static_cast<int>(m_currentStep) + 1))
        setCurrentStep(*next);
    return true;
}

void OnboardingViewModel::goBack() {
    if (const auto previous = stepFromRaw(static_cast<int>(m_currentStep) - 1))
        setCurrentStep(*previous);
}

void OnboardingViewModel::setNotificationsRequested(bool value) {
    if (m_notificationsRequested == value)
        return;
    m_notificationsRequested = value;
    emit flagsChanged();
}

void OnboardingViewModel::setNotificationsGranted(bool value) {
    if (m_notificationsGranted == value)
        return;
    m_notificationsGranted = value;
    emit flagsChanged();
}

void OnboardingViewModel::checkFileAccess(ProviderMode mode) {
    const bool wasChecked = m_fileAccessChecked;
    m_fileAccessChecked = true;
    const bool granted = FileAccessChecker::canReadAgentFolders(mode);
    const bool changed = !wasChecked || granted != m_fileAccessGranted;
    m_fileAccessGranted = granted;
    if (changed)
        emit flagsChanged();
}

bool OnboardingViewModel::hasAgentDataFolder() {
    const QString home = homeDirectory();
    return QFileInfo::exists(home + QStringLiteral("/.claude")) ||
           QFileInfo::exists(home + QStringLiteral("/.codex"));
}

void OnboardingViewModel::requestNotifications(NotificationCenter* center) {
    if (!center) {
        setNotificationsRequested(true);
        return;
    }
    center->askWhetherServerAnswers(this, [this](bool answers) {
        setNotificationsRequested(true);
        setNotificationsGranted(answers);
    });
}

QCoro::Task<void> OnboardingViewModel::savePersonalAccessToken(GitHubAuthService* auth, QString token) {
    QPointer<OnboardingViewModel> self(this);
    QPointer<GitHubAuthService> service(auth);
    QString failure;
    try {
        co_await service->savePersonalAccessToken(token);
    } catch (const KeychainError& error) {
        failure = error.description();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    setTokenSaveError(failure.isEmpty() ? QString()
                                        : QStringLiteral("The token could not be saved: ") + failure);
}

QCoro::Task<void> OnboardingViewModel::signInWithBrowser(GitHubAuthService* auth) {
    QPointer<OnboardingViewModel> self(this);
    const std::function<void(const QString&)> showNote = [self](const QString& note) {
        if (self)
            self->setSignInNote(note);
    };
    co_await quorvel::signInWithBrowser(auth, showNote);
}

void OnboardingViewModel::setTokenSaveError(const QString& error) {
    if (m_tokenSaveError == error)
        return;
    m_tokenSaveError = error;
    emit tokenSaveErrorChanged();
}

void OnboardingViewModel::setSignInNote(const QString& note) {
    if (m_signInNote == note)
        return;
    m_signInNote = note;
    emit signInNoteChanged();
}

QList<OnboardingViewModel::SummaryLine> OnboardingViewModel::readySummary(const SummaryInputs& inputs) {
    QString provider;
    switch (inputs.mode) {
    case ProviderMode::claude:
        provider = QStringLiteral("Claude");
        break;
    case ProviderMode::codex:
        provider = QStringLiteral("Codex");
        break;
    case ProviderMode::both:
        provider = QStringLiteral("Both");
        break;
    }
    // Nothing to track (no agent folder) is not tracking installed.
    const bool tracking = !inputs.trackedProviders.isEmpty() &&
                          std::all_of(inputs.trackedProviders.begin(), inputs.trackedProviders.end(),
                                      [](const auto& entry) { return entry.second; });
    return {{QStringLiteral("Provider: ") + provider, inputs.hasAgentDataFolder},
            {QStringLiteral("File access"), inputs.fileAccessGranted},
            {QStringLiteral("Real-time tracking"), tracking},
            {QStringLiteral("Notifications"), inputs.notificationsGranted},
            {QStringLiteral("GitHub"), inputs.gitHubConnected}};
}

} // namespace quorvel
