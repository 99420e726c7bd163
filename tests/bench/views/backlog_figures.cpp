// The backlog's figure: an issue list that changes one of the 2,000 open issues, applied to the
// backlog while a row's editor is open (one row repainted, the editor kept).
#include "ViewFigures.h"

#include "app/MenuBarViewModel.h"
#include "github/GitHubService.h"
#include "views/plan/backlog/BacklogExpandedRow.h"
#include "views/plan/backlog/PlanBacklogSection.h"
#include "views/plan/cards/PlanViewServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>

#include <QCoro/QCoroTask>

#include <memory>

namespace quorvel::bench {

namespace backlog_figures {

const FigureRegistration applyPoll("backlog_apply_poll_ms", "ms", [](ViewBench& bench) {
    GitHubService* github = bench.coordinator().gitHubService();
    // The timer starts before the section's handler and stops after it: both are connected
    // around the section, so they run first and last.
    QElapsedTimer timer;
    double last = 0;
    QObject context;
    QObject::connect(github, &GitHubService::issuesChanged, &context, [&timer] { timer.start(); });
    QScrollArea scroll;
    auto* section = new PlanBacklogSection(
        PlanViewServices::fromCoordinator(&bench.coordinator(), nullptr, &bench.coordinator()));
    scroll.setWidget(section);
    scroll.setWidgetResizable(true);
    scroll.resize(900, 800);
    scroll.show();
    QObject::connect(github, &GitHubService::issuesChanged, &context,
                     [&timer, &last] { last = timer.nsecsElapsed() / 1e6; });
    const QList<BacklogEntry> entries = section->data().filteredEntries;
    if (entries.size() < 3)
        return -1.0;
    section->setExpandedIssueID(entries.at(0).issue.id);
    QCoreApplication::processEvents();
    const BacklogExpandedRow* editor = section->expandedRow();
    const BacklogEntry changed = entries.at(2);
    const auto owner = changed.repoFullName.section(QLatin1Char('/'), 0, 0);
    const auto name = changed.repoFullName.section(QLatin1Char('/'), 1, 1);
    int round = 0;
    const double median = medianOf(9, [&] {
        const QString title = changed.issue.title + QStringLiteral(" (%1)").arg(++round);
        QCoro::waitFor(github->updateIssue(owner, name, changed.issue.number, title, std::nullopt,
                                           std::nullopt, std::nullopt, false));
        return last;
    });
    // A poll must not have closed the editor.
    return section->expandedRow() == editor ? median : -1.0;
});

} // namespace backlog_figures
} // namespace quorvel::bench
