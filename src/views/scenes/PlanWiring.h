#pragma once

namespace quorvel {

class BoardWindow;
class PlanViewModel;

// Gives the board window its daily plan: one plan model for the window, the plan screen with the
// calendar pane, the board's plan passes, "Filter issues", the Plan badge, the plan's menu
// commands while the plan is shown, and today's plan for the issue pane.
PlanViewModel* attachPlanArea(BoardWindow* board);

// The window's plan model, once attached.
PlanViewModel* boardPlan(BoardWindow* board);

} // namespace quorvel
