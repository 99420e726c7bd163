// Scenes of the settings window: every category's pane, and a search that finds nothing.
#include "ShotRegistry.h"

#include "app/MenuBarViewModel.h"
#include "app/UpdaterViewModel.h"
#include "github/GitHubAuthService.h"
#include "support/ViewFixture.h"
#include "system/MonitoredRepoStore.h"
#include "views/settings/SettingsView.h"

#include <QLineEdit>

#include <functional>

namespace quorvel::shots {

namespace settings_scenes {

struct RestoreOnDestruction : QObject {
    RestoreOnDestruction(QObject* parent, std::function<void()> restore)
        : QObject(parent)
        , restore(std::move(restore)) {}
    ~RestoreOnDestruction() override { restore(); }
    std::function<void()> restore;
};

struct RemoveOnDestruction : QObject {
    RemoveOnDestruction(QObject* parent, MonitoredRepoStore* store, QUuid id)
        : QObject(parent)
        , store(store)
        , id(id) {}
    ~RemoveOnDestruction() override { store->remove(id); }
    MonitoredRepoStore* store;
    QUuid id;
};

// The window on `category`, with an updater of its own (this build checks no feed).
Shot settingsShot(ShotContext& context, SettingsCategory category, const QString& search = {}) {
    auto* updater = new UpdaterViewModel(context.coordinator.preferences());
    SettingsEnvironment environment;
    environment.coordinator = &context.coordinator;
    environment.updater = updater;
    auto* window = new SettingsView(environment);
    updater->setParent(window);
    window->setSelectedCategory(category);
    if (!search.isEmpty())
        window->searchField()->setText(search);
    return Shot{window, nullptr, {SettingsView::kWidth, SettingsView::kHeight}, 250};
}

const SceneRegistration general("settings-general",
                                [](ShotContext& c) { return settingsShot(c, SettingsCategory::general); });
const SceneRegistration settingsSessions("settings-sessions", [](ShotContext& c) {
    return settingsShot(c, SettingsCategory::sessions);
});
const SceneRegistration settingsNotifications("settings-notifications", [](ShotContext& c) {
    return settingsShot(c, SettingsCategory::notifications);
});
const SceneRegistration calendar("settings-calendar",
                                 [](ShotContext& c) { return settingsShot(c, SettingsCategory::calendar); });
const SceneRegistration usage("settings-usage",
                              [](ShotContext& c) { return settingsShot(c, SettingsCategory::usage); });
const SceneRegistration updates("settings-updates",
                                [](ShotContext& c) { return settingsShot(c, SettingsCategory::updates); });
const SceneRegistration featureRequests("settings-feature-requests", [](ShotContext& c) {
    return settingsShot(c, SettingsCategory::featureRequests);
});
const SceneRegistration experimental("settings-experimental", [](ShotContext& c) {
    return settingsShot(c, SettingsCategory::experimental);
});
const SceneRegistration noResults("settings-no-results", [](ShotContext& c) {
    return settingsShot(c, SettingsCategory::experimental, QStringLiteral("zzz"));
});

// The linked repositories, with the fixture's folder that has no remote added as a warning row
// (taken out again when the window goes).
const SceneRegistration settingsGitHub("settings-github", [](ShotContext& c) {
    MonitoredRepoStore* store = c.coordinator.linker()->repoStore();
    MonitoredRepo scratch;
    scratch.localPath = c.fixture.home() + QStringLiteral("/code/scratch");
    scratch.linkMethodRaw = QStringLiteral("detectedFromLocal");
    scratch.lastValidationError = QStringLiteral("No git remote named origin found.");
    store->insert(scratch);
    Shot shot = settingsShot(c, SettingsCategory::gitHub);
    // A child made after the panes goes after them, when nothing shows the store any more.
    new RemoveOnDestruction(shot.window, store, scratch.id);
    return shot;
});

// GitHub refused the saved token, in a build without an OAuth app: not connected, saying why.
const SceneRegistration gitHubRefused("settings-github-refused-token", [](ShotContext& c) {
    GitHubAuthService* auth = c.coordinator.gitHubAuthService();
    const auto pat = auth->cachedPAT();
    const auto oauth = auth->cachedOAuthToken();
    auth->setCachedOAuthToken(std::nullopt);
    auth->setCachedPAT(QStringLiteral("ghp_refused"));
    auth->rejectToken(QStringLiteral("ghp_refused"), QStringLiteral("Bad credentials"));
    Shot shot = settingsShot(c, SettingsCategory::gitHub);
    // A child made after the panes goes after them: no pane hears the tokens come back.
    new RestoreOnDestruction(shot.window, [auth, pat, oauth] {
        auth->setAuthError(std::nullopt);
        auth->setCachedPAT(pat);
        auth->setCachedOAuthToken(oauth);
    });
    return shot;
});

// The keyring holding the token stayed locked: not connected, saying why, with a retry.
const SceneRegistration gitHubKeyringLocked("settings-github-keyring-locked", [](ShotContext& c) {
    GitHubAuthService* auth = c.coordinator.gitHubAuthService();
    const auto pat = auth->cachedPAT();
    const auto oauth = auth->cachedOAuthToken();
    auth->setCachedOAuthToken(std::nullopt);
    auth->setCachedPAT(std::nullopt);
    auth->setKeyringState(GitHubAuthService::KeyringState::locked);
    Shot shot = settingsShot(c, SettingsCategory::gitHub);
    new RestoreOnDestruction(shot.window, [auth, pat, oauth] {
        auth->setKeyringState(GitHubAuthService::KeyringState::readable);
        auth->setCachedPAT(pat);
        auth->setCachedOAuthToken(oauth);
    });
    return shot;
});

} // namespace settings_scenes

} // namespace quorvel::shots
