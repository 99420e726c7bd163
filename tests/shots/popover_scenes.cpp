// Scenes of the tray popover and the project views it shares: several projects, a chosen project
// with its card and pull requests, a hovered row, both empty states, the rename and new-worktree
// panels, and both forms of the project icon picker.
#include "ShotRegistry.h"

#include "app/MenuBarViewModel.h"
#include "model/ProjectIconCatalog.h"
#include "sessions/SessionMonitor.h"
#include "support/ViewFixture.h"
#include "system/ProjectIcons.h"
#include "views/common/ProjectIconPicker.h"
#include "views/popover/MenuBarPopover.h"
#include "views/popover/ProjectDetailCard.h"
#include "views/popover/SessionListModel.h"
#include "views/popover/SessionListView.h"

#include <QFileInfo>

namespace quorvel::shots {

namespace popover_scenes {

// The coordinator's popover choices go back to how the next scene expects them once the popover
// is photographed.
MenuBarPopover* popoverOver(MenuBarViewModel& coordinator) {
    auto* popover = new MenuBarPopover(&coordinator, [](const QString&) {});
    QObject::connect(popover, &QObject::destroyed, &coordinator, [c = &coordinator] {
        c->setSelectedProject(std::nullopt);
        c->settings()->setShowExperimentalWorktrees(false);
        c->setShowMenuBarWorktreeSheet(false);
    });
    return popover;
}

Shot shotOf(MenuBarPopover* popover) {
    return Shot{popover, nullptr, popover->size(), 250};
}

std::optional<Project> projectNamed(MenuBarViewModel& coordinator, const QString& folder) {
    for (const Project& project : coordinator.filteredProjects())
        if (QFileInfo(project.path).fileName() == folder)
            return project;
    return std::nullopt;
}

// A coordinator of its own that lists no sessions: its monitor's first refresh (over the fixture
// HOME) is applied only once the event loop runs, and its signals are blocked so the popover never
// hears of it.
Shot emptyPopover(ProviderMode mode, Provider filter) {
    auto* coordinator = new MenuBarViewModel;
    coordinator->sessionMonitor()->blockSignals(true);
    const ProviderMode storedMode = coordinator->settings()->providerMode();
    const Provider storedFilter = coordinator->settings()->providerFilter();
    coordinator->settings()->setProviderMode(mode);
    coordinator->settings()->setProviderFilter(filter);
    auto* popover = new MenuBarPopover(coordinator, [](const QString&) {});
    // The shared preferences keep what the fixture's coordinator stored.
    QObject::connect(popover, &QObject::destroyed, coordinator, [coordinator, storedMode, storedFilter] {
        coordinator->settings()->setProviderMode(storedMode);
        coordinator->settings()->setProviderFilter(storedFilter);
        coordinator->deleteLater();
    });
    return shotOf(popover);
}

const SceneRegistration popoverSessions("popover-sessions", [](ShotContext& context) {
    return shotOf(popoverOver(context.coordinator));
});

const SceneRegistration hoveredRow("popover-hovered-row", [](ShotContext& context) {
    MenuBarPopover* popover = popoverOver(context.coordinator);
    if (popover->sessions()->rowCount() > 1)
        popover->list()->setHoveredKey(popover->sessions()->row(1).session.id);
    return shotOf(popover);
});

const SceneRegistration projectCard("popover-project-card", [](ShotContext& context) {
    MenuBarPopover* popover = popoverOver(context.coordinator);
    context.coordinator.setSelectedProject(projectNamed(context.coordinator, QStringLiteral("storefront")));
    popover->card()->setHovering(true);
    return shotOf(popover);
});

const SceneRegistration emptyCodex("popover-empty-codex", [](ShotContext&) {
    return emptyPopover(ProviderMode::both, Provider::codex);
});

const SceneRegistration emptyClaudeCode("popover-empty-claude-code", [](ShotContext&) {
    return emptyPopover(ProviderMode::claude, Provider::claude);
});

const SceneRegistration renamePanel("popover-rename-panel", [](ShotContext& context) {
    MenuBarPopover* popover = popoverOver(context.coordinator);
    if (popover->sessions()->rowCount() > 0)
        popover->beginRename(popover->sessions()->row(0).session);
    return shotOf(popover);
});

const SceneRegistration worktreePanel("popover-worktree-panel", [](ShotContext& context) {
    MenuBarPopover* popover = popoverOver(context.coordinator);
    context.coordinator.setSelectedProject(projectNamed(context.coordinator, QStringLiteral("storefront")));
    context.coordinator.settings()->setShowExperimentalWorktrees(true);
    context.coordinator.setShowMenuBarWorktreeSheet(true);
    // The form comes with the popover on screen.
    popover->show();
    return shotOf(popover);
});

const SceneRegistration iconPicker("common-project-icon-picker", [](ShotContext& context) {
    const QString path = context.fixture.projectPaths().value(0);
    auto* picker = new ProjectIconPickerView(path, projectIcon(path, *context.coordinator.preferences()),
                                             [](const std::optional<QString>&) {});
    return Shot{picker, nullptr, picker->sizeHint()};
});

const SceneRegistration appearance("common-project-appearance", [](ShotContext& context) {
    const QString path = context.fixture.projectPaths().value(0);
    auto* picker = new ProjectIconPickerView(
        path, projectIcon(path, *context.coordinator.preferences()), [](const std::optional<QString>&) {},
        ProjectIconPickerView::ColorBinding{QColor(QStringLiteral("#2f80ed")), {}}, true, [] {});
    return Shot{picker, nullptr, picker->sizeHint()};
});

} // namespace popover_scenes

} // namespace quorvel::shots
