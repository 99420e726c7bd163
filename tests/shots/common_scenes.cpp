// Scenes of the shared faces in views/common: the empty state, a sheet and an alert.
#include "ShotRegistry.h"

#include "views/common/Alert.h"
#include "views/common/EmptyState.h"
#include "views/common/Sheet.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

namespace quorvel::shots {

namespace {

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

} // namespace

} // namespace quorvel::shots
