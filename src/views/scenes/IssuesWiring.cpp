#include "views/scenes/IssuesWiring.h"

#include "app/MenuBarViewModel.h"
#include "views/board/BoardWindow.h"
#include "views/git/GitActionsState.h"
#include "views/issues/EditIssueSheet.h"
#include "views/issues/IssuesInspectorView.h"
#include "views/plan/PlanViewModel.h"
#include "views/scenes/PlanWiring.h"

#include <QPointer>

namespace quorvel {

namespace {

QCoro::Task<void> saveCreatedIssue(std::function<QCoro::Task<void>(NewIssueRequest)> save,
                                   IssueSaveArguments args) {
    NewIssueRequest request;
    request.repoFullName = args.repoFullName;
    request.title = args.title.value_or(QString());
    request.body = args.body;
    request.labels = args.labels;
    request.milestone = args.milestone;
    co_await save(std::move(request));
}

QDialog* makeCreateIssueSheet(QWidget* parent, const CreateIssueSheetInputs& board,
                              Preferences* preferences) {
    EditIssueSheet::Inputs inputs;
    inputs.availableRepos = board.availableRepos;
    inputs.labelsForRepo = board.labelsForRepo;
    inputs.milestonesForRepo = board.milestonesForRepo;
    // The sheet decides what is sent: no body or labels when they are empty.
    inputs.onSave = [save = board.onSave](IssueSaveArguments args) {
        return saveCreatedIssue(save, std::move(args));
    };
    return new EditIssueSheet(parent, std::move(inputs), preferences);
}

} // namespace

void attachIssuesArea(BoardWindow* board) {
    MenuBarViewModel* coordinator = board->coordinator();
    auto* inspector = new IssuesInspectorView(coordinator, board->boardViewModel());
    inspector->setToastTarget(board->gitActionsState());
    QPointer<BoardWindow> window(board);
    inspector->setReminderPresenter([window](const ReminderTarget& target) {
        if (window)
            window->setReminderTarget(target);
    });
    inspector->setProject(board->selectedBoardProject());
    QObject::connect(board, &BoardWindow::selectedBoardProjectChanged, inspector,
                     [board, inspector] { inspector->setProject(board->selectedBoardProject()); });
    // Today's plan narrows the list through the toggle; the plan comes with the window's plan area.
    if (PlanViewModel* plan = boardPlan(board)) {
        inspector->setTodayPlan(plan);
        QObject::connect(plan, &PlanViewModel::plansChanged, inspector,
                         &IssuesInspectorView::todayPlanChanged);
        QObject::connect(plan, &QObject::destroyed, inspector,
                         [inspector] { inspector->setTodayPlan(nullptr); });
    }
    board->setInspector(inspector);
    board->setCreateIssueSheetFactory(
        [coordinator](QWidget* parent, const CreateIssueSheetInputs& inputs) -> QDialog* {
            return makeCreateIssueSheet(parent, inputs, coordinator->preferences());
        });
}

} // namespace quorvel
