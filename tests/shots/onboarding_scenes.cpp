// Scenes of the setup window: every page and each state a page can show. Each scene puts back
// what it changed on the fixture's coordinator (provider mode, hook error, GitHub tokens).
#include "ShotRegistry.h"

#include "app/MenuBarViewModel.h"
#include "github/GitHubAuthService.h"
#include "sessions/HooksManager.h"
#include "support/ViewFixture.h"
#include "views/onboarding/OnboardingView.h"

#include <QAbstractButton>
#include <QDir>
#include <QTemporaryDir>

namespace quorvel::shots {

namespace onboarding_scenes {

using Step = OnboardingViewModel::Step;

// The window on `step`, with `prepare` run on its view model first; what the scene changes on the
// coordinator comes back when the window goes.
Shot setupShot(ShotContext& context, Step step, const std::function<void(OnboardingView*)>& prepare = {}) {
    MenuBarViewModel* coordinator = &context.coordinator;
    GitHubAuthService* auth = coordinator->gitHubAuthService();
    const ProviderMode mode = coordinator->settings()->providerMode();
    const Provider filter = coordinator->settings()->providerFilter();
    const auto pat = auth->cachedPAT();
    const auto oauth = auth->cachedOAuthToken();
    auto* window = new OnboardingView(coordinator);
    window->model()->sendSignal = [](AnalyticsSignal) {};
    QObject::connect(window, &QObject::destroyed, coordinator, [=] {
        coordinator->settings()->setProviderMode(mode);
        coordinator->settings()->setProviderFilter(filter);
        coordinator->hooksManager()->setLastError(std::nullopt);
        auth->setIsAuthorizing(false);
        auth->setAuthError(std::nullopt);
        auth->setCachedPAT(pat);
        auth->setCachedOAuthToken(oauth);
        auth->setOAuthClient(GitHubAuthService::OAuthClient::fromBuild());
    });
    window->model()->setCurrentStep(step);
    if (prepare)
        prepare(window);
    return Shot{window, nullptr, {520, 440}, 200};
}

void signedOut(OnboardingView* window, MenuBarViewModel& coordinator) {
    Q_UNUSED(window);
    coordinator.gitHubAuthService()->setCachedPAT(std::nullopt);
    coordinator.gitHubAuthService()->setCachedOAuthToken(std::nullopt);
}

// As in a build given an OAuth app, which offers the browser sign-in.
void withBrowserSignIn(MenuBarViewModel& coordinator) {
    coordinator.gitHubAuthService()->setOAuthClient(
        {QStringLiteral("Iv1.0123456789abcdef"), QStringLiteral("0123456789abcdef0123456789abcdef01234567")});
}

const SceneRegistration welcome("onboarding-welcome",
                                [](ShotContext& c) { return setupShot(c, Step::welcome); });
const SceneRegistration agents("onboarding-coding-agents",
                               [](ShotContext& c) { return setupShot(c, Step::claudeCode); });
const SceneRegistration fileAccess("onboarding-file-access",
                                   [](ShotContext& c) { return setupShot(c, Step::fileAccess); });
const SceneRegistration fileGranted("onboarding-file-access-granted", [](ShotContext& c) {
    return setupShot(c, Step::fileAccess, [](OnboardingView* w) { w->model()->checkFileAccess(); });
});
const SceneRegistration fileRefused("onboarding-file-access-not-available", [](ShotContext& c) {
    return setupShot(c, Step::fileAccess, [](OnboardingView* w) {
        // Checked against a HOME without ~/.claude.
        QTemporaryDir empty;
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", empty.path().toUtf8());
        w->model()->checkFileAccess();
        qputenv("HOME", home);
    });
});
const SceneRegistration hooks("onboarding-hooks", [](ShotContext& c) { return setupShot(c, Step::hooks); });
const SceneRegistration hooksError("onboarding-hooks-error", [](ShotContext& c) {
    return setupShot(c, Step::hooks, [&c](OnboardingView*) {
        c.coordinator.hooksManager()->setLastError(
            QStringLiteral("Failed to write Claude settings: Permission denied"));
    });
});
const SceneRegistration onboardingNotifications("onboarding-notifications", [](ShotContext& c) {
    return setupShot(c, Step::notifications);
});
const SceneRegistration notificationsOn("onboarding-notifications-enabled", [](ShotContext& c) {
    return setupShot(c, Step::notifications, [](OnboardingView* w) {
        w->model()->setNotificationsRequested(true);
        w->model()->setNotificationsGranted(true);
    });
});
const SceneRegistration notificationsOff("onboarding-notifications-not-enabled", [](ShotContext& c) {
    return setupShot(c, Step::notifications,
                     [](OnboardingView* w) { w->model()->setNotificationsRequested(true); });
});
const SceneRegistration onboardingGitHub("onboarding-github", [](ShotContext& c) {
    return setupShot(c, Step::gitHub, [&c](OnboardingView* w) { signedOut(w, c.coordinator); });
});
const SceneRegistration gitHubToken("onboarding-github-token-field", [](ShotContext& c) {
    return setupShot(c, Step::gitHub, [&c](OnboardingView* w) {
        withBrowserSignIn(c.coordinator);
        signedOut(w, c.coordinator);
        for (QAbstractButton* button : w->findChildren<QAbstractButton*>())
            if (button->accessibleName() == QLatin1String("Use a Personal Access Token instead"))
                button->click();
    });
});
const SceneRegistration gitHubAuthorizing("onboarding-github-authorizing", [](ShotContext& c) {
    return setupShot(c, Step::gitHub, [&c](OnboardingView* w) {
        withBrowserSignIn(c.coordinator);
        signedOut(w, c.coordinator);
        c.coordinator.gitHubAuthService()->setIsAuthorizing(true);
    });
});
const SceneRegistration gitHubError("onboarding-github-error", [](ShotContext& c) {
    return setupShot(c, Step::gitHub, [&c](OnboardingView* w) {
        signedOut(w, c.coordinator);
        c.coordinator.gitHubAuthService()->setAuthError(QStringLiteral("GitHub OAuth error: access_denied"));
    });
});
const SceneRegistration gitHubConnected("onboarding-github-connected",
                                        [](ShotContext& c) { return setupShot(c, Step::gitHub); });
const SceneRegistration ready("onboarding-ready", [](ShotContext& c) {
    return setupShot(c, Step::ready, [](OnboardingView* w) { w->model()->checkFileAccess(); });
});

} // namespace onboarding_scenes

} // namespace quorvel::shots
