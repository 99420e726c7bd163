// Scenes of the issue pane and issue editing: the board with its pane, the list with chips, a
// linked branch and the selected row's popover with its diff, each empty state with its prompt,
// quick-add with both progress lines, the issue sheet in both modes and with an error, and the
// label and milestone editors.
#include "ShotRegistry.h"

#include "app/IssueWorkLinkStore.h"
#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "github/GitHubService.h"
#include "sessions/LinkResolver.h"
#include "sessions/SessionMonitor.h"
#include "support/TempGitRepo.h"
#include "support/ViewFixture.h"
#include "system/Preferences.h"
#include "views/board/BoardWindow.h"
#include "views/common/EditLabelsSheet.h"
#include "views/common/EditMilestonesSheet.h"
#include "views/common/FilterBar.h"
#include "views/issues/EditIssueSheet.h"
#include "views/issues/IssueActionPopover.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssuesInspectorView.h"
#include "views/scenes/IssuesWiring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quorvel::shots {

namespace issues_scenes {

constexpr auto kRepo = "acme/storefront";

QString storefrontPath(ShotContext& context) {
    for (const QString& path : context.fixture.projectPaths())
        if (context.coordinator.linker()->repoFullName(path) == QLatin1String(kRepo))
            return path;
    return {};
}

QString scratchPath(ShotContext& context) {
    for (const QString& path : context.fixture.projectPaths())
        if (!context.coordinator.linker()->repoFullName(path))
            return path;
    return {};
}

// One board view model for the pane scenes, with links in settings of their own (the
// coordinator's stay as they are for later scenes).
QuorvelBoardViewModel* sceneBoard(QWidget* owner, ShotContext& context) {
    static int count = 0;
    auto* preferences = new Preferences(
        context.fixture.home() + QStringLiteral("/issues-scenes/%1/Quorvel.json").arg(++count), owner);
    auto* links = new IssueWorkLinkStore(preferences, owner);
    auto* board = new QuorvelBoardViewModel(links, owner);
    board->setClock([now = context.fixture.now()] { return now; });
    return board;
}

// A window holding the pane at its board width, beside a plain stand-in for the session pane.
struct PaneWindow {
    QWidget* window;
    IssuesInspectorView* pane;
    QuorvelBoardViewModel* board;
};

PaneWindow paneWindow(ShotContext& context, const std::optional<QString>& projectPath) {
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Quorvel"));
    auto* layout = new QHBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* board = sceneBoard(window, context);
    auto* pane = new IssuesInspectorView(&context.coordinator, board, window);
    pane->setFixedWidth(340);
    layout->addStretch(1);
    layout->addWidget(pane);
    if (projectPath) {
        Project project;
        project.path = *projectPath;
        pane->setProject(project);
    }
    return {window, pane, board};
}

// The first storefront issue gets a branch with one commit, linked to it.
GitHubIssue linkBranch(ShotContext& context, QuorvelBoardViewModel* board, const QString& path) {
    const GitHubIssue issue = context.coordinator.gitHubService()->issues().value(kRepo).first();
    const QString branch = LinkResolver::branchNameForIssue(issue);
    // Beside the fixture's folders, so it goes with them.
    const QString worktree = context.fixture.home() + QStringLiteral("/issues-scenes-worktree");
    if (!QDir(worktree).exists()) {
        test::runProgram("git", {"worktree", "add", "-q", "-b", branch, "--", worktree, "main"}, path);
        QFile file(worktree + QStringLiteral("/src/auth/LoginForm.tsx"));
        QDir().mkpath(worktree + QStringLiteral("/src/auth"));
        if (file.open(QIODevice::WriteOnly))
            file.write("export function LoginForm() {\n  const [busy, setBusy] = useState(false);\n"
                       "  // reset after a failed attempt\n  return null;\n}\n");
        file.close();
        test::runProgram("git", {"add", "-A"}, worktree);
        test::runProgram("git",
                         {"-c", "user.name=Fixture", "-c", "user.email=f@example.invalid", "commit", "-q",
                          "-m", "Reset the form after a failed attempt"},
                         worktree);
    }
    IssueWorkLink link;
    link.repoFullName = kRepo;
    link.issueNumber = issue.number;
    link.branchName = branch;
    link.createdAt = context.fixture.now();
    board->setIssueWorkLinks({{IssueWorkLinkStore::linkKey(kRepo, issue.number), link}});
    return issue;
}

const SceneRegistration boardWithPane("issues-board", [](ShotContext& context) {
    context.coordinator.settings()->setProviderFilter(Provider::claude);
    auto* window = new BoardWindow(&context.coordinator, [](const QString&) {});
    window->setBoardMode(BoardMode::sessions);
    attachIssuesArea(window);
    for (const Project& project : context.coordinator.filteredProjects())
        if (project.path == storefrontPath(context) && !project.sessions.isEmpty())
            window->boardViewModel()->selectSession(project.sessions.constFirst(), true);
    return Shot{window, nullptr, {1400, 900}, 1200};
});

const SceneRegistration list("issues-pane-list", [](ShotContext& context) {
    PaneWindow w = paneWindow(context, storefrontPath(context));
    linkBranch(context, w.board, storefrontPath(context));
    return Shot{w.window, nullptr, {900, 760}};
});

const SceneRegistration chips("issues-pane-filter-chips", [](ShotContext& context) {
    PaneWindow w = paneWindow(context, storefrontPath(context));
    const QList<GitHubIssue::Milestone> milestones =
        context.coordinator.gitHubService()->repoMilestones().value(kRepo);
    const QList<GitHubIssue::Label> labels = context.coordinator.gitHubService()->repoLabels().value(kRepo);
    if (!milestones.isEmpty())
        w.pane->toggleFilterToken({IssueFilterToken::Kind::milestone, milestones.first().title});
    if (!labels.isEmpty())
        w.pane->toggleFilterToken({IssueFilterToken::Kind::label, labels.first().name});
    return Shot{w.window, nullptr, {900, 760}};
});

const SceneRegistration popover("issues-pane-popover", [](ShotContext& context) {
    PaneWindow w = paneWindow(context, storefrontPath(context));
    const GitHubIssue issue = linkBranch(context, w.board, storefrontPath(context));
    w.window->resize(900, 760);
    w.window->show();
    w.pane->toggleIssueSelection(issue);
    return Shot{w.window, w.pane->actionPopover(), {900, 760}, 1500};
});

const SceneRegistration closedTab("issues-pane-closed", [](ShotContext& context) {
    PaneWindow w = paneWindow(context, storefrontPath(context));
    w.pane->setSelectedTab(IssueTab::closed);
    return Shot{w.window, nullptr, {900, 760}};
});

const SceneRegistration noProject("issues-empty-no-project", [](ShotContext& context) {
    return Shot{paneWindow(context, std::nullopt).window, nullptr, {900, 640}};
});

const SceneRegistration noRepository("issues-empty-no-repository", [](ShotContext& context) {
    return Shot{paneWindow(context, scratchPath(context)).window, nullptr, {900, 640}};
});

const SceneRegistration noMatches("issues-empty-no-matches", [](ShotContext& context) {
    PaneWindow w = paneWindow(context, storefrontPath(context));
    w.pane->filterBar()->setFilterQuery(QStringLiteral("nothing matches this"));
    emit w.pane->filterBar()->filterQueryEdited(QStringLiteral("nothing matches this"));
    return Shot{w.window, nullptr, {900, 640}, 400};
});

const SceneRegistration syncPrompt("issues-empty-sync", [](ShotContext& context) {
    // A repository with no closed issues: the closed tab offers a sync.
    for (const QString& path : context.fixture.projectPaths()) {
        const auto repo = context.coordinator.linker()->repoFullName(path);
        if (repo && context.coordinator.gitHubService()->closedIssues().value(*repo).isEmpty()) {
            PaneWindow w = paneWindow(context, path);
            w.pane->setSelectedTab(IssueTab::closed);
            return Shot{w.window, nullptr, {900, 640}};
        }
    }
    PaneWindow w = paneWindow(context, storefrontPath(context));
    return Shot{w.window, nullptr, {900, 640}};
});

// The link prompt after a failed link: the scratch folder has no GitHub remote.
const SceneRegistration linkError("issues-empty-link-error", [](ShotContext& context) {
    PaneWindow w = paneWindow(context, scratchPath(context));
    for (QPushButton* button : w.pane->findChildren<QPushButton*>())
        if (button->accessibleName() == QLatin1String("Link Repository"))
            button->click();
    return Shot{w.window, nullptr, {900, 640}, 1500};
});

// A sync under way: GitHub's answers wait until the picture is taken.
const SceneRegistration syncing("issues-empty-syncing", [](ShotContext& context) {
    for (const QString& path : context.fixture.projectPaths()) {
        const auto repo = context.coordinator.linker()->repoFullName(path);
        if (!repo || !context.coordinator.gitHubService()->closedIssues().value(*repo).isEmpty())
            continue;
        PaneWindow w = paneWindow(context, path);
        w.pane->setSelectedTab(IssueTab::closed);
        test::GitHubTestServer& server = context.fixture.server();
        server.holdReplies("GET", "/repos/*");
        QObject::connect(w.window, &QObject::destroyed, &server, [&server] { server.releaseHeld(); });
        for (QPushButton* button : w.pane->findChildren<QPushButton*>())
            if (button->accessibleName() == QLatin1String("Sync Issues"))
                button->click();
        return Shot{w.window, nullptr, {900, 640}, 300};
    }
    return Shot{paneWindow(context, storefrontPath(context)).window, nullptr, {900, 640}};
});

// "Add" in a folder with no GitHub repository: the bar says why nothing was sent.
const SceneRegistration quickAddUnlinked("issues-quick-add-unlinked", [](ShotContext& context) {
    PaneWindow w = paneWindow(context, scratchPath(context));
    w.pane->quickAddTitleField()->setText(QStringLiteral("Write the release notes"));
    w.pane->createQuickIssue();
    return Shot{w.window, nullptr, {900, 640}};
});

const SceneRegistration quickAddProgress("issues-quick-add-progress", [](ShotContext& context) {
    PaneWindow w = paneWindow(context, storefrontPath(context));
    // Both requests are held, so both progress lines stay; GitHub refuses them in the end, so
    // later scenes see the data as it was.
    test::GitHubTestServer& server = context.fixture.server();
    const auto refused = test::CannedReply::json(422, QJsonObject{{"message", "Validation Failed"}});
    server.overrideReply("POST", "/repos/acme/storefront/issues", refused, 1);
    server.overrideReply("PATCH", "/repos/acme/storefront/issues/*", refused, 1);
    server.holdReplies("POST", "/repos/acme/storefront/issues");
    server.holdReplies("PATCH", "/repos/acme/storefront/issues/*");
    w.pane->quickAddTitleField()->setText(QStringLiteral("Checkout total ignores the coupon"));
    w.pane->createQuickIssue();
    w.pane->closeIssue(context.coordinator.gitHubService()->issues().value(kRepo).last());
    QObject::connect(w.window, &QObject::destroyed, &context.fixture.server(),
                     [&server = context.fixture.server()] { server.releaseHeld(); });
    return Shot{w.window, nullptr, {900, 760}};
});

EditIssueSheet* issueSheet(QWidget* window, ShotContext& context, std::optional<GitHubIssue> issue) {
    GitHubService* github = context.coordinator.gitHubService();
    EditIssueSheet::Inputs inputs;
    inputs.issue = issue;
    if (!issue)
        for (const QString& path : context.fixture.projectPaths())
            if (const auto repo = context.coordinator.linker()->repoFullName(path))
                inputs.availableRepos.append({QFileInfo(path).fileName().toUpper(), *repo});
    inputs.labelsForRepo = [github](const QString& repo) { return github->repoLabels().value(repo); };
    inputs.milestonesForRepo = [github](const QString& repo) { return github->repoMilestones().value(repo); };
    inputs.onSave = [](IssueSaveArguments) -> QCoro::Task<void> { co_return; };
    auto* sheet = new EditIssueSheet(window, std::move(inputs), nullptr);
    if (!issue)
        sheet->setSelectedRepoFullName(QString::fromLatin1(kRepo));
    sheet->present();
    return sheet;
}

const SceneRegistration createSheet("issues-sheet-create", [](ShotContext& context) {
    PaneWindow w = paneWindow(context, storefrontPath(context));
    EditIssueSheet* sheet = issueSheet(w.window, context, std::nullopt);
    sheet->titleField()->setText(QStringLiteral("Coupon field loses focus on mobile"));
    emit sheet->titleField()->textEdited(sheet->titleField()->text());
    sheet->bodyField()->setPlainText(QStringLiteral("On iOS Safari the field blurs after the first digit."));
    const auto labels = context.coordinator.gitHubService()->repoLabels().value(kRepo);
    if (!labels.isEmpty())
        sheet->toggleLabel(labels.first().name);
    return Shot{w.window, sheet, {1000, 760}};
});

const SceneRegistration editSheet("issues-sheet-edit", [](ShotContext& context) {
    PaneWindow w = paneWindow(context, storefrontPath(context));
    const GitHubIssue issue = context.coordinator.gitHubService()->issues().value(kRepo).first();
    return Shot{w.window, issueSheet(w.window, context, issue), {1000, 760}};
});

const SceneRegistration errorSheet("issues-sheet-error", [](ShotContext& context) {
    PaneWindow w = paneWindow(context, scratchPath(context));
    // Edited from a project without a repository: the save fails in the sheet.
    const GitHubIssue issue = context.coordinator.gitHubService()->issues().value(kRepo).first();
    w.pane->editIssue(issue);
    EditIssueSheet* sheet = w.pane->editSheet();
    sheet->titleField()->setText(issue.title + QStringLiteral(" (edited)"));
    emit sheet->titleField()->textEdited(sheet->titleField()->text());
    sheet->saveIssue();
    return Shot{w.window, sheet, {1000, 760}, 400};
});

const SceneRegistration labelEditor("issues-editor-labels", [](ShotContext& context) {
    PaneWindow w = paneWindow(context, storefrontPath(context));
    return Shot{w.window, w.pane->editQuickAddLabels(), {1000, 760}};
});

const SceneRegistration milestoneEditor("issues-editor-milestones", [](ShotContext& context) {
    PaneWindow w = paneWindow(context, storefrontPath(context));
    return Shot{w.window, w.pane->editQuickAddMilestones(), {1000, 760}};
});

} // namespace issues_scenes

} // namespace quorvel::shots
