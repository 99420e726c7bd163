// Scenes of the git toolbar: its items with counts and diff badges (and with no project), the
// three sheets (one with its error line; the commit sheet also while its hook runs), the branch
// picker (Local, and Remote with an error), both diff popovers with "+N more", and a banner over
// the board.
#include "ShotRegistry.h"

#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "git/MergeError.h"
#include "support/ViewFixture.h"
#include "system/Preferences.h"
#include "views/board/BoardWindow.h"
#include "views/git/BranchPicker.h"
#include "views/git/DiffBadges.h"
#include "views/git/GitActionsState.h"
#include "views/git/GitPopover.h"
#include "views/git/GitSheets.h"
#include "views/git/GitToolbar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTimer>

namespace quorvel::shots {

namespace git_scenes {

QString storefront(ShotContext& context) {
    return context.fixture.home() + QStringLiteral("/code/storefront");
}

BranchDiffSummary sampleSummary() {
    using Status = BranchDiffSummary::FileChange::Status;
    BranchDiffSummary summary;
    summary.baseBranch = QStringLiteral("origin/main");
    summary.files = {{"src/checkout/CheckoutButton.tsx", Status::modified},
                     {"src/checkout/useCheckout.ts", Status::modified},
                     {"src/checkout/__tests__/CheckoutButton.test.tsx", Status::added},
                     {"src/legacy/OldCheckout.tsx", Status::deleted},
                     {"src/styles/buttons.css", Status::renamed},
                     {"docs/checkout.md", Status::modified},
                     {"package.json", Status::modified},
                     {"README.md", Status::modified}};
    summary.totalAdditions = 214;
    summary.totalDeletions = 37;
    summary.uncommittedFiles = {
        {"src/checkout/useCheckout.ts", Status::modified},
        {"src/checkout/notes-on-a-very-long-file-name-for-the-popover.md", Status::added}};
    summary.uncommittedAdditions = 12;
    summary.uncommittedDeletions = 3;
    return summary;
}

Project storefrontProject(ShotContext& context) {
    Project project;
    project.id = storefront(context);
    project.path = project.id;
    return project;
}

// A strip holding the toolbar's git items, as the board's toolbar shows them.
Shot toolbarStrip(ShotContext& context, bool withProject) {
    auto* window = new QWidget;
    auto* state = new GitActionsState(window);
    auto* layout = new QHBoxLayout(window);
    layout->setContentsMargins(8, 6, 8, 6);
    auto* toolbar = new GitToolbar(&context.coordinator, state, window);
    layout->addWidget(toolbar);
    layout->addStretch(1);
    GitToolbar::Inputs inputs;
    if (withProject) {
        inputs.project = storefrontProject(context);
        AgentSession session;
        session.id = QStringLiteral("shot");
        session.workingDirectory = inputs.project->path;
        inputs.session = session;
        inputs.aheadBehind = AheadBehind{3, 2};
        inputs.diffSummary = sampleSummary();
        inputs.workspaceLabel = QStringLiteral("fix-checkout");
        inputs.currentBranch = QStringLiteral("fix/checkout-firefox");
        inputs.workingCopyPath = inputs.project->path;
    }
    toolbar->apply(inputs);
    return Shot{window, nullptr, {900, 56}, 400};
}

const SceneRegistration toolbar("git-toolbar",
                                [](ShotContext& context) { return toolbarStrip(context, true); });

const SceneRegistration toolbarEmpty("git-toolbar-no-project",
                                     [](ShotContext& context) { return toolbarStrip(context, false); });

QWidget* sheetHost() {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Quorvel"));
    return window;
}

const SceneRegistration commitSheet("git-commit-sheet", [](ShotContext& context) {
    QWidget* window = sheetHost();
    auto* sheet = new CommitAndPushSheet(window, context.coordinator.preferences(),
                                         QStringLiteral("Fix checkout button in Firefox (#42)"),
                                         [](QString, std::function<void(const QString&)>,
                                            CancellationHandle) -> QCoro::Task<void> { co_return; });
    sheet->open();
    return Shot{window, sheet, {760, 420}};
});

// Running, its pre-commit hook taking its time: the step is named and Cancel stays available.
const SceneRegistration commitSheetHook("git-commit-sheet-hook", [](ShotContext& context) {
    QWidget* window = sheetHost();
    auto* sheet = new CommitAndPushSheet(
        window, context.coordinator.preferences(), QStringLiteral("Fix checkout button in Firefox (#42)"),
        [](QString, std::function<void(const QString&)> onStep, CancellationHandle) -> QCoro::Task<void> {
            onStep(QStringLiteral("Running the pre-commit hook…"));
            QTimer hook;
            hook.setSingleShot(true);
            hook.start(std::chrono::hours(1));
            co_await hook;
        });
    sheet->open();
    sheet->actionButton()->click();
    return Shot{window, sheet, {760, 420}};
});

const SceneRegistration mergeSheetError("git-merge-sheet-error", [](ShotContext& context) {
    QWidget* window = sheetHost();
    auto* sheet = new MergeMainSheet(
        window, context.coordinator.preferences(), QStringLiteral("develop"),
        []() -> QCoro::Task<void> {
            throw MergeError::uncommittedChanges();
            co_return;
        },
        [] {});
    sheet->open();
    sheet->actionButton()->click();
    return Shot{window, sheet, {760, 420}};
});

const SceneRegistration createPRSheet("git-create-pr-sheet", [](ShotContext& context) {
    QWidget* window = sheetHost();
    auto* sheet = new CreatePRSheet(
        window, context.coordinator.preferences(), QStringLiteral("Fix checkout button in Firefox"),
        QStringLiteral("Closes #42\n\nThe button kept its disabled state after a failed "
                       "payment; it is reset in the error path now."),
        [](QString, QString) -> QCoro::Task<void> { co_return; });
    sheet->open();
    return Shot{window, sheet, {760, 560}};
});

// The picker's popover, photographed by itself (the host window goes with it).
Shot pickerPopover(ShotContext& context, bool remoteWithError) {
    auto* host = new QWidget;
    host->resize(400, 60);
    auto* picker = new BranchPicker(&context.coordinator, host);
    BranchPicker::Inputs inputs{storefrontProject(context), std::nullopt, QStringLiteral("main"),
                                storefront(context)};
    picker->setInputs(inputs);
    host->show();
    picker->openPopover();
    if (remoteWithError) {
        picker->setScope(BranchScope::remote);
        picker->switchBranch(QStringLiteral("release/2.0"));
    }
    GitPopover* popover = picker->popover();
    QObject::connect(popover, &QObject::destroyed, host, &QObject::deleteLater);
    popover->hide();
    return Shot{popover, nullptr, {360, 300}, 1200};
}

const SceneRegistration pickerLocal("git-branch-picker",
                                    [](ShotContext& context) { return pickerPopover(context, false); });

const SceneRegistration pickerRemote("git-branch-picker-remote-error",
                                     [](ShotContext& context) { return pickerPopover(context, true); });

Shot diffPopover(DiffPopoverContent::Kind kind) {
    auto* window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = new DiffPopoverContent(kind, sampleSummary(), window);
    layout->addWidget(content);
    return Shot{window, nullptr, {300, content->sizeHint().height()}};
}

const SceneRegistration committedDiff("git-diff-committed", [](ShotContext&) {
    return diffPopover(DiffPopoverContent::Kind::committed);
});

const SceneRegistration uncommittedDiff("git-diff-uncommitted", [](ShotContext&) {
    return diffPopover(DiffPopoverContent::Kind::uncommitted);
});

const SceneRegistration toast("git-toast", [](ShotContext& context) {
    context.coordinator.settings()->setProviderFilter(Provider::claude);
    auto* window = new BoardWindow(&context.coordinator, [](const QString&) {});
    window->setBoardMode(BoardMode::sessions);
    window->boardViewModel()->setClock([now = context.fixture.now()] { return now; });
    window->gitActionsState()->showToast(QStringLiteral("Push complete"), GitToast::Style::success, 30);
    return Shot{window, nullptr, {1400, 900}, 700};
});

} // namespace git_scenes

} // namespace quorvel::shots
