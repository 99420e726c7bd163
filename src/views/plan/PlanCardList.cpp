#include "views/plan/PlanCardList.h"

#include <QVBoxLayout>

namespace quorvel {

PlanCardList::PlanCardList(PlanCardContext context, int spacing, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
}

void PlanCardList::setItems(const QList<PlanItem>& items,
                            const std::function<PlanCardState(const PlanItem&)>& state,
                            const std::function<PlanCardActions(const PlanItem&)>& actions) {
    QList<QUuid> order;
    order.reserve(items.size());
    QSet<QUuid> shown;
    for (const PlanItem& item : items) {
        order.append(item.id);
        shown.insert(item.id);
        const PlanCardState newState = state(item);
        auto it = m_cards.find(item.id);
        if (it == m_cards.end()) {
            PlanItemCardBase* card = makePlanItemCard(m_context, this);
            card->setItem(item);
            card->setState(newState);
            card->setActions(actions(item));
            m_cards.insert(item.id, Entry{card, item, newState});
            continue;
        }
        Entry& entry = *it;
        const bool statusChanged = entry.item.status != item.status;
        if (!(entry.item == item)) {
            entry.item = item;
            entry.card->setItem(item);
        }
        if (!(entry.state == newState)) {
            entry.state = newState;
            entry.card->setState(newState);
        }
        // The actions offered depend on the status only.
        if (statusChanged)
            entry.card->setActions(actions(item));
    }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        m_layout->removeWidget(it->card);
        it->card->deleteLater();
        it->card->hide();
        it = m_cards.erase(it);
    }
    if (order != m_order) {
        for (const QUuid& id : std::as_const(order))
            m_layout->removeWidget(m_cards.value(id).card);
        for (const QUuid& id : std::as_const(order)) {
            m_layout->addWidget(m_cards.value(id).card);
            m_cards.value(id).card->show();
        }
        m_order = order;
    }
}

PlanItemCardBase* PlanCardList::card(const QUuid& id) const {
    return m_cards.value(id).card;
}

} // namespace quorvel
