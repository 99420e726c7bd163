#pragma once

#include "model/AnalyticsSignal.h"
#include "model/Provider.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

class GitHubAuthService;
class NotificationCenter;

// The setup window's state: the page shown and what the pages found out. A new one for every
// opening of the window; it outlives the pages, so checks that finish after their page has gone
// report here. Main thread.
class OnboardingViewModel : public QObject {
    Q_OBJECT
public:
    enum class Step { welcome = 0, claudeCode, fileAccess, hooks, notifications, gitHub, ready };
    static constexpr int kStepCount = 7;
    static std::optional<Step> stepFromRaw(int raw);
    // The title of the Continue button on each page.
    static QString continueTitle(Step step);

    explicit OnboardingViewModel(QObject* parent = nullptr);

    // Sends a usage-analytics signal (through the app's client unless set otherwise).
    std::function<void(AnalyticsSignal)> sendSignal;

    Step currentStep() const { return m_currentStep; }
    void setCurrentStep(Step step);
    // Continue before the last page: the next page. False on the last page (setup ends there).
    bool advance();
    // Back: the page before; nothing on the first.
    void goBack();

    bool fileAccessGranted() const { return m_fileAccessGranted; }
    bool fileAccessChecked() const { return m_fileAccessChecked; }
    bool notificationsRequested() const { return m_notificationsRequested; }
    bool notificationsGranted() const { return m_notificationsGranted; }
    void setNotificationsRequested(bool value);
    void setNotificationsGranted(bool value);

    // One real read of ~/.claude: marks the test as run, then records whether it could be listed.
    // Whether the folders of the agents `mode` covers can be read.
    void checkFileAccess(ProviderMode mode = ProviderMode::claude);
    // Whether ~/.claude or ~/.codex exists (a folder or a file).
    static bool hasAgentDataFolder();

    // The notification permission: granted when the desktop's notification server answers.
    void requestNotifications(NotificationCenter* center);

    // The browser sign-in: first makes sure the desktop hands its "quorvel:" link back to this
    // program (saying so in signInNote when it had to register it), then runs the service's sign-in.
    QCoro::Task<void> signInWithBrowser(GitHubAuthService* auth);
    // Stores a personal access token through the sign-in service; a failed save is kept here to
    // be shown (the page that asked may be gone by then).
    QCoro::Task<void> savePersonalAccessToken(GitHubAuthService* auth, QString token);
    const QString& tokenSaveError() const { return m_tokenSaveError; }
    // What the app did so the browser sign-in can come back (registering its link handler).
    const QString& signInNote() const { return m_signInNote; }
    void setSignInNote(const QString& note);

    // The ready page's lines: "Provider: …", "File access", "Real-time tracking",
    // "Notifications", "GitHub", each done or not.
    struct SummaryLine {
        QString text;
        bool done = false;
        bool operator==(const SummaryLine&) const = default;
    };
    struct SummaryInputs {
        ProviderMode mode = ProviderMode::claude;
        bool hasAgentDataFolder = false;
        // The providers of the mode whose folder exists, in order, with whether their hooks are in.
        QList<std::pair<Provider, bool>> trackedProviders;
        bool fileAccessGranted = false;
        bool notificationsGranted = false;
        bool gitHubConnected = false;
    };
    static QList<SummaryLine> readySummary(const SummaryInputs& inputs);

signals:
    void currentStepChanged();
    void flagsChanged();
    void tokenSaveErrorChanged();
    void signInNoteChanged();

private:
    void setTokenSaveError(const QString& error);

    Step m_currentStep = Step::welcome;
    bool m_fileAccessGranted = false;
    bool m_fileAccessChecked = false;
    bool m_notificationsRequested = false;
    bool m_notificationsGranted = false;
    QString m_tokenSaveError;
    QString m_signInNote;
};

} // namespace quorvel
