// The settings window's figure: choosing the GitHub category with 50 linked repositories (five of
// them without a remote), until the new pane is laid out and drawn.
#include "ViewFigures.h"

#include "app/MenuBarViewModel.h"
#include "app/UpdaterViewModel.h"
#include "system/MonitoredRepoStore.h"
#include "views/settings/SettingsView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

namespace quorvel::bench {

namespace settings_figures {

constexpr int kSettingsRepositories = 50;
constexpr int kWithoutRemote = 5;

struct SettingsBench {
    QTemporaryDir folder;
    MonitoredRepoStore store{folder.filePath(QStringLiteral("repos.sqlite"))};
    std::unique_ptr<UpdaterViewModel> updater;
    std::unique_ptr<SettingsView> window;

    explicit SettingsBench(MenuBarViewModel& coordinator) {
        store.open();
        for (int i = 0; i < kSettingsRepositories; ++i) {
            MonitoredRepo repo;
            repo.localPath = QStringLiteral("/home/dev/code/project-%1").arg(i);
            repo.linkMethodRaw = QStringLiteral("detectedFromLocal");
            if (i >= kWithoutRemote) {
                repo.owner = QStringLiteral("acme");
                repo.name = QStringLiteral("project-%1").arg(i);
                repo.remoteURL = QStringLiteral("git@github.com:acme/project-%1.git").arg(i);
                repo.normalizedRemote = QStringLiteral("github.com/acme/project-%1").arg(i);
                if (i % 3 == 0)
                    repo.colorHex = QStringLiteral("#3478F6");
            }
            store.insert(repo);
        }
        updater = std::make_unique<UpdaterViewModel>(coordinator.preferences());
        SettingsEnvironment environment;
        environment.coordinator = &coordinator;
        environment.updater = updater.get();
        environment.store = &store;
        window = std::make_unique<SettingsView>(environment);
        window->resize(SettingsView::kWidth, SettingsView::kHeight);
        window->show();
        QCoreApplication::processEvents();
    }

    // From the choice to the GitHub pane drawn; then back to General, untimed.
    double switchToGitHub() {
        QElapsedTimer timer;
        timer.start();
        window->setSelectedCategory(SettingsCategory::gitHub);
        // Layout, showing, the old pane's deletion and drawing; nothing else the app has to do.
        QCoreApplication::sendPostedEvents();
        window->repaint();
        const double elapsed = timer.nsecsElapsed() / 1e6;
        window->setSelectedCategory(SettingsCategory::experimental);
        QCoreApplication::processEvents();
        return elapsed;
    }
};

SettingsBench& settingsBench(MenuBarViewModel& coordinator) {
    // Left to the end of the process: its widgets must not outlive the application object.
    static SettingsBench* bench = new SettingsBench(coordinator);
    return *bench;
}

const FigureRegistration paneSwitch("settings_pane_switch_ms", "ms", [](ViewBench& views) {
    SettingsBench& bench = settingsBench(views.coordinator());
    bench.switchToGitHub(); // the first one loads fonts and icons
    return medianOf(9, [&bench] { return bench.switchToGitHub(); });
});

} // namespace settings_figures

} // namespace quorvel::bench
