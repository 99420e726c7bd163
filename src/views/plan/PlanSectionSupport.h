#pragma once

#include "model/PlanDragItem.h"
#include "model/PlanItem.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace quorvel {

class PlanViewModel;

// A plan list that takes dropped plan drags: a hover changes nothing on screen; the drop is
// handed to handleDrop, whose answer accepts or refuses it.
class PlanDropSection : public QWidget {
    Q_OBJECT
public:
    explicit PlanDropSection(QWidget* parent = nullptr);

    virtual bool handleDrop(const QList<PlanDragItem>& payloads) = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// Runs a plan task to its end, also after the screen that started it has gone.
void runPlanTask(QCoro::Task<void>&& task);

// The menu's "Advance Item" request when it names one of `items`: the request is cleared and the
// item given; otherwise the request stays for the other list.
std::optional<PlanItem> takeCircleActionRequest(PlanViewModel& plan, const QList<PlanItem>& items);

} // namespace quorvel
