#pragma once

#include "model/PlanItem.h"
#include "views/plan/cards/PlanViewServices.h"

#include <QWidget>

#include <functional>

namespace quorvel {

class MenuBarViewModel;
class PlanViewModel;
class ToastTarget;

// What every plan card and the backlog are given: the coordinator, the window's plan, the
// window's banner (for "Copied") and the services the screen made once for all its cards.
struct PlanCardContext {
    MenuBarViewModel* viewModel = nullptr;
    PlanViewModel* planViewModel = nullptr;
    ToastTarget* toasts = nullptr;
    PlanViewServices services;
};

// The actions a section offers on a card; a card offers an action only when it is given.
struct PlanCardActions {
    std::function<void()> onStart;
    std::function<void()> onRemove;
    std::function<void()> onSwitchToSession;
    std::function<void()> onCircleAction;
    std::function<void()> onCloseIssue;
    std::function<void()> onReopenIssue;
    std::function<void()> onSelect;
    std::function<void()> onToggleExpand;
};

// How a section shows a card.
struct PlanCardState {
    bool isNewlyAdded = false;
    bool isSelected = false;
    bool isCircleLoading = false;
    bool isExpanded = false;
    bool operator==(const PlanCardState&) const = default;
};

// The card of one plan item. A section keeps one card per item id and updates it in place (item,
// state, actions), so an open inline editor survives every refresh; setters are called only with
// changed values after the first time.
class PlanItemCardBase : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void setItem(const PlanItem& item) = 0;
    virtual void setState(const PlanCardState& state) = 0;
    virtual void setActions(const PlanCardActions& actions) = 0;
    // The card's context menu, opened from the keyboard over the card.
    virtual void showContextMenuFromKeyboard() = 0;
};

// Makes a card; the section gives it its item, state and actions at once.
PlanItemCardBase* makePlanItemCard(const PlanCardContext& context, QWidget* parent);

} // namespace quorvel
