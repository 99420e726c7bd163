// Scenes of the plan's backlog: the list with its pills and an open row with its editor, and the
// milestone and label pickers of that editor.
#include "ShotRegistry.h"

#include "app/MenuBarViewModel.h"
#include "github/GitHubService.h"
#include "support/ViewFixture.h"
#include "views/plan/backlog/BacklogExpandedRow.h"
#include "views/plan/backlog/BacklogListView.h"
#include "views/plan/backlog/PlanBacklogSection.h"
#include "views/plan/cards/InlineIssueEditor.h"
#include "views/plan/cards/IssueEditSession.h"
#include "views/plan/cards/IssuePickers.h"
#include "views/plan/cards/PlanItemActionButton.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel::shots {

namespace plan_backlog_scenes {

// The section in a scrolling window, its selection and open row kept by the window as the plan
// screen keeps them.
struct BacklogWindow {
    QWidget* window = nullptr;
    PlanBacklogSection* section = nullptr;
};

BacklogWindow backlogWindow(ShotContext& context) {
    BacklogWindow result;
    result.window = new QWidget;
    result.window->setWindowTitle(QStringLiteral("Quorvel"));
    auto* layout = new QVBoxLayout(result.window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(result.window);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 8, 16, 16);
    result.section = new PlanBacklogSection(
        PlanViewServices::fromCoordinator(&context.coordinator, nullptr, content), content);
    contentLayout->addWidget(result.section);
    scroll->setWidget(content);
    layout->addWidget(scroll);
    PlanBacklogSection* section = result.section;
    QObject::connect(section, &PlanBacklogSection::selectRequested, section,
                     [section](qint64 id) { section->setSelectedIssueID(id); });
    return result;
}

// The first shown issue that has labels and a milestone, else the first.
qint64 richIssue(PlanBacklogSection* section) {
    for (const BacklogEntry& entry : section->data().filteredEntries)
        if (!entry.issue.labels.isEmpty() && entry.issue.milestone)
            return entry.issue.id;
    return section->identifiers().value(0);
}

Shot expandedShot(ShotContext& context, int picker) {
    BacklogWindow w = backlogWindow(context);
    const qint64 open = richIssue(w.section);
    w.section->setSelectedIssueID(w.section->identifiers().value(1));
    w.section->setExpandedIssueID(open);
    QWidget* popover = nullptr;
    if (BacklogExpandedRow* row = w.section->expandedRow()) {
        row->editor()->notesField()->setFocus();
        InlineIssueEditor* editor = row->editor();
        if (picker == 1)
            popover = editor->milestonePicker();
        if (picker == 2)
            popover = editor->labelPicker();
        // Opened once the window is on screen, under its button.
        if (picker != 0)
            QTimer::singleShot(80, editor, [editor, picker] {
                if (picker == 1)
                    editor->toggleMilestonePicker();
                else
                    editor->toggleLabelPicker();
            });
    }
    return Shot{w.window, popover, {760, 720}, 300};
}

const SceneRegistration backlog("plan-backlog", [](ShotContext& context) {
    BacklogWindow w = backlogWindow(context);
    w.section->setSelectedIssueID(w.section->identifiers().value(0));
    return Shot{w.window, nullptr, {760, 620}};
});

const SceneRegistration milestonePicker("plan-milestone-picker",
                                        [](ShotContext& context) { return expandedShot(context, 1); });

const SceneRegistration labelPicker("plan-label-picker",
                                    [](ShotContext& context) { return expandedShot(context, 2); });

const SceneRegistration backlogExpanded("plan-backlog-expanded-row",
                                        [](ShotContext& context) { return expandedShot(context, 0); });

} // namespace plan_backlog_scenes
} // namespace quorvel::shots
