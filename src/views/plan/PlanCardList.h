#pragma once

#include "model/PlanItem.h"
#include "views/plan/PlanItemCardBase.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

// The cards of one plan section, one per item id, in the order given. A new list updates the
// cards in place: only new items get a card, only changed items and states reach their card, and
// the layout is touched only when the order changed.
class PlanCardList : public QWidget {
    Q_OBJECT
public:
    PlanCardList(PlanCardContext context, int spacing, QWidget* parent = nullptr);

    void setItems(const QList<PlanItem>& items, const std::function<PlanCardState(const PlanItem&)>& state,
                  const std::function<PlanCardActions(const PlanItem&)>& actions);
    PlanItemCardBase* card(const QUuid& id) const;
    const QList<QUuid>& order() const { return m_order; }
    bool isEmpty() const { return m_order.isEmpty(); }

private:
    struct Entry {
        PlanItemCardBase* card = nullptr;
        PlanItem item;
        PlanCardState state;
    };

    PlanCardContext m_context;
    QVBoxLayout* m_layout;
    QHash<QUuid, Entry> m_cards;
    QList<QUuid> m_order;
};

} // namespace quorvel
