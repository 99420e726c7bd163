#pragma once

#include "model/BoardMode.h"
#include "views/plan/PlanItemCardBase.h"

#include <functional>

namespace quorvel {

class QuorvelBoardViewModel;

// What the board window gives its plan screen and the screen hands on to its sections.
struct PlanScreenInputs {
    MenuBarViewModel* viewModel = nullptr;
    PlanViewModel* planViewModel = nullptr;
    QuorvelBoardViewModel* boardViewModel = nullptr;
    ToastTarget* toasts = nullptr;
    // Made once by the scene (see PlanViewServices::fromCoordinator) and shared by every card.
    PlanViewServices services;
    // Switches the window between its plan and its sessions.
    std::function<void(BoardMode)> setBoardMode;

    PlanCardContext cardContext() const { return {viewModel, planViewModel, toasts, services}; }
};

} // namespace quorvel
