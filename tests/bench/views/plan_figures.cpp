// The plan's figures: switching the board to its plan with 30 planned items and a 2,000-issue
// backlog, and one keystroke in "Filter issues" over them until both lists are updated.
#include "ViewFigures.h"

#include "app/MenuBarViewModel.h"
#include "github/GitHubService.h"
#include "views/board/BoardWindow.h"
#include "views/plan/PlanViewModel.h"
#include "views/scenes/PlanWiring.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

namespace quorvel::bench {

namespace plan_figures {

constexpr int kPlanned = 30;

// The board's plan with 30 of the cached issues planned (once).
PlanViewModel* plannedBoard(ViewBench& b) {
    PlanViewModel* plan = attachPlanArea(&b.board());
    if (plan->todayItems().size() >= kPlanned)
        return plan;
    const auto& issues = b.coordinator().gitHubService()->issues();
    int added = 0;
    for (auto it = issues.constBegin(); it != issues.constEnd() && added < kPlanned; ++it) {
        for (const GitHubIssue& issue : it.value()) {
            if (added == kPlanned)
                break;
            plan->addIssue(issue, it.key());
            ++added;
        }
    }
    // In progress, focused and achieved, as a day looks.
    const QList<PlanItem> items = plan->todayItems();
    for (int i = 0; i < items.size(); ++i) {
        if (i % 3 == 1)
            plan->markInProgress(items.at(i).id, QStringLiteral("session-%1").arg(i));
        else if (i % 3 == 2)
            plan->markAchieved(items.at(i).id);
    }
    plan->setNewlyAddedItemID(std::nullopt);
    QCoreApplication::processEvents();
    return plan;
}

const FigureRegistration planOpen("plan_open_ms", "ms", [](ViewBench& b) {
    plannedBoard(b);
    BoardWindow& board = b.board();
    return medianOf(9, [&] {
        board.setBoardMode(BoardMode::sessions);
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        board.setBoardMode(BoardMode::plan);
        // Laid out and painted once.
        board.repaint();
        const double ms = timer.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        return ms;
    });
});

const FigureRegistration filter("plan_filter_keystroke_ms", "ms", [](ViewBench& b) {
    plannedBoard(b);
    BoardWindow& board = b.board();
    board.setBoardMode(BoardMode::plan);
    QCoreApplication::processEvents();
    QLineEdit* field = board.planFilterField();
    field->clear();
    QCoreApplication::processEvents();
    int round = 0;
    const double ms = medianOf(15, [&] {
        // Alternately a letter typed and taken back, so each keystroke changes what is shown.
        const bool type = round++ % 2 == 0;
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(field, type ? Qt::Key_E : Qt::Key_Backspace);
        const double elapsed = timer.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents();
        return elapsed;
    });
    field->clear();
    board.setBoardMode(BoardMode::sessions);
    QCoreApplication::processEvents();
    return ms;
});

// The board's refresh figure again with the plan attached, as the app's board always has it: the
// plan's linking pass and its sections react to every refresh.
const FigureRegistration refreshWithPlan("plan_board_apply_refresh_ms", "ms", [](ViewBench& b) {
    plannedBoard(b);
    return medianOf(9, [&b] {
        b.changeOneSession();
        return b.applyRefresh();
    });
});

} // namespace plan_figures

} // namespace quorvel::bench
