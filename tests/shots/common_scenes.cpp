// Scenes of the shared faces in views/common: the empty state, a sheet and an alert.
#include "ShotRegistry.h"

#include "support/ViewFixture.h"

#include "views/common/Alert.h"
#include "views/common/EmptyState.h"
#include "views/common/FilterBar.h"
#include "views/common/ReminderSheet.h"
#include "views/common/Sheet.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::shots {

namespace common_scenes {

QMainWindow* windowWithEmptyState() {
    auto* window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Quorvel"));
    auto* empty = new EmptyState(QStringLiteral("folder.badge.plus"), QStringLiteral("No Projects"),
                                 QStringLiteral("Open a directory to start your first Claude Code session."));
    empty->addAction(QStringLiteral("Open Directory..."), QStringLiteral("folder"));
    window->setCentralWidget(empty);
    return window;
}

const SceneRegistration emptyState("common-empty-state", [](ShotContext&) {
    return Shot{windowWithEmptyState(), nullptr, {760, 480}};
});

const SceneRegistration sheet("common-sheet", [](ShotContext&) {
    QMainWindow* window = windowWithEmptyState();
    auto* sheet = new Sheet(window);
    sheet->setFixedWidth(320);
    sheet->addTitle(QStringLiteral("New Worktree"));
    auto* field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Worktree name (e.g. feature-auth)"));
    field->setAccessibleName(QStringLiteral("Worktree name"));
    sheet->addWidget(field);
    sheet->addCancelButton();
    sheet->addDefaultButton(QStringLiteral("Create"))->setEnabled(false);
    sheet->present();
    return Shot{window, sheet, {760, 480}};
});

const SceneRegistration alert("common-alert", [](ShotContext&) {
    QMainWindow* window = windowWithEmptyState();
    AlertSpec spec;
    spec.title = QStringLiteral("Merge Conflict");
    spec.message =
        QStringLiteral("Conflicts were found when merging main. Resolve them in your git client, then "
                       "commit the result.");
    spec.buttons = {{QStringLiteral("Open in gitk"), AlertButton::Role::normal, {}},
                    {QStringLiteral("Dismiss"), AlertButton::Role::cancel, {}}};
    QWidget* box = showAlert(window, spec);
    return Shot{window, box, {760, 480}};
});

const SceneRegistration destructiveAlert("common-alert-destructive", [](ShotContext&) {
    QMainWindow* window = windowWithEmptyState();
    AlertSpec spec;
    spec.title = QStringLiteral("Delete Label?");
    spec.message = QStringLiteral("The label \"needs <triage> & review\" will be removed from every issue.");
    spec.buttons = {{QStringLiteral("Delete"), AlertButton::Role::destructive, {}},
                    {QStringLiteral("Cancel"), AlertButton::Role::cancel, {}}};
    QWidget* box = showAlert(window, spec);
    return Shot{window, box, {760, 480}};
});

const SceneRegistration filterBar("common-filter-bar", [](ShotContext&) {
    auto* window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* bar = new FilterBar;
    bar->filterMenu()->addAction(QStringLiteral("Label"));
    bar->setFilterQuery(QStringLiteral("checkout"));
    bar->setOnToggleTodayFilter([] {});
    bar->setTodayFilter(true, 3);
    bar->setHasActiveFilters(true);
    bar->setChips({{QStringLiteral("label-bug"), QStringLiteral("LABEL"), QStringLiteral("bug"), {}},
                   {QStringLiteral("repo"), QStringLiteral("REPO"), QStringLiteral("acme/storefront"), {}},
                   {QStringLiteral("ms"), QStringLiteral("MILESTONE"), QStringLiteral("v2.0 & later"), {}}});
    layout->addWidget(bar);
    auto* plain = new FilterBar;
    layout->addWidget(plain);
    layout->addStretch(1);
    return Shot{window, nullptr, {340, 160}};
});

const SceneRegistration reminderSheet("common-reminder-sheet", [](ShotContext& context) {
    QMainWindow* window = windowWithEmptyState();
    const ReminderTarget target{ReminderTarget::Session{
        QStringLiteral("3f2a9c41-7d1e-4b8a-9c55-1e0b6f4d2a01"),
        QStringLiteral("Fix checkout button in Firefox"), QStringLiteral("storefront"),
        QStringLiteral("fix/firefox"), QStringLiteral("~/code/storefront")}};
    auto* sheet =
        new ReminderSheet(target, {}, context.fixture.now().toLocalTime().addSecs(3600), {}, window);
    sheet->present();
    return Shot{window, sheet, {760, 480}};
});

} // namespace common_scenes

} // namespace quorvel::shots
