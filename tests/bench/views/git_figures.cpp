// The git toolbar's figure: a new link table and pull-request cache (10 repositories with 100
// open pull requests each) and a diff summary of 5,000 files applied to the toolbar, as the board
// does after a link pass and a git status refresh.
#include "ViewFigures.h"

#include "app/MenuBarViewModel.h"
#include "views/git/GitActionsState.h"
#include "views/git/GitToolbar.h"
#include "views/git/GitToolbarLogic.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

namespace quorvel::bench {

namespace git_figures {

constexpr int kGitRepositories = 10;
constexpr int kPullRequests = 100;
constexpr int kFiles = 5000;

struct GitToolbarBench {
    GitActionsState state;
    std::unique_ptr<GitToolbar> toolbar;
    Project project;
    int round = 0;

    explicit GitToolbarBench(MenuBarViewModel& coordinator) {
        toolbar = std::make_unique<GitToolbar>(&coordinator, &state);
        toolbar->resize(900, 40);
        toolbar->show();
        project.id = QStringLiteral("/bench/repo-0");
        project.path = project.id;
        AgentSession session;
        session.id = QStringLiteral("bench-session");
        session.workingDirectory = project.path;
        project.sessions = {session};
        apply(); // the first fill
    }

    double apply() {
        ++round;
        // What a link pass and a status refresh hand over: all new values.
        QHash<QString, ProjectLink> links;
        QHash<QString, QList<GitHubPR>> pullsByRepo;
        for (int r = 0; r < kGitRepositories; ++r) {
            ProjectLink link;
            link.branch = QStringLiteral("feature/%1-work-%2").arg(r).arg(round);
            links.insert(QStringLiteral("/bench/repo-%1").arg(r), link);
            QList<GitHubPR> pulls;
            for (int p = 0; p < kPullRequests; ++p) {
                GitHubPR pr;
                pr.number = p + 1;
                pr.title = QStringLiteral("Pull request %1").arg(p);
                pr.head.ref = QStringLiteral("feature/%1-other-%2").arg(p).arg(round);
                pulls.append(pr);
            }
            pullsByRepo.insert(QStringLiteral("acme/repo-%1").arg(r), pulls);
        }
        BranchDiffSummary summary;
        summary.baseBranch = QStringLiteral("origin/main");
        summary.files.reserve(kFiles);
        for (int f = 0; f < kFiles; ++f)
            summary.files.append({QStringLiteral("src/module%1/file%2.cpp").arg(f % 50).arg(f),
                                  BranchDiffSummary::FileChange::Status(f % 4)});
        summary.totalAdditions = 40000 + round;
        summary.totalDeletions = 9000;
        summary.uncommittedFiles = summary.files.mid(0, 300);
        summary.uncommittedAdditions = 1200;

        QElapsedTimer timer;
        timer.start();
        GitToolbar::Inputs inputs;
        inputs.project = project;
        inputs.session = project.sessions.constFirst();
        inputs.aheadBehind = AheadBehind{round % 5, round % 3};
        inputs.diffSummary = summary;
        inputs.currentBranch = links.value(project.path).branch;
        inputs.workingCopyPath = project.path;
        inputs.hasExistingPullRequest =
            gittoolbar::hasExistingPullRequest(links.value(project.path), pullsByRepo.value("acme/repo-0"));
        toolbar->apply(inputs);
        QCoreApplication::processEvents(); // layout and the posted updates
        return timer.nsecsElapsed() / 1e6;
    }
};

const FigureRegistration applyFigure("git_toolbar_apply_ms", "ms", [](ViewBench& views) {
    // Left to the end of the process: its widgets must not outlive the application object.
    static GitToolbarBench* bench = new GitToolbarBench(views.coordinator());
    return medianOf(15, [] { return bench->apply(); });
});

} // namespace git_figures

} // namespace quorvel::bench
