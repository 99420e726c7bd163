#include "views/plan/PlanSelection.h"

#include <variant>

namespace quorvel {

namespace {

struct ItemSlot {
    QUuid id;
    PlanSection section;
};
using Slot = std::variant<ItemSlot, qint64>;

PlanSelection selectionFor(const Slot& slot) {
    if (const auto* item = std::get_if<ItemSlot>(&slot))
        return {item->id, std::nullopt, item->section};
    return {std::nullopt, std::get<qint64>(slot), PlanSection::backlog};
}

} // namespace

std::optional<PlanSelection> movedPlanSelection(const PlanSelection& current, const PlanSelectionRows& rows,
                                                int step) {
    QList<Slot> sequence;
    for (const QUuid& id : rows.active)
        sequence.append(ItemSlot{id, PlanSection::active});
    for (const QUuid& id : rows.achieved)
        sequence.append(ItemSlot{id, PlanSection::achieved});
    for (qint64 issue : rows.backlog)
        sequence.append(issue);
    if (sequence.isEmpty())
        return std::nullopt;
    qsizetype position = -1;
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        const Slot& slot = sequence.at(i);
        if (current.itemID) {
            if (const auto* item = std::get_if<ItemSlot>(&slot); item && item->id == *current.itemID) {
                position = i;
                break;
            }
        } else if (current.backlogIssueID) {
            if (const auto* issue = std::get_if<qint64>(&slot); issue && *issue == *current.backlogIssueID) {
                position = i;
                break;
            }
        }
    }
    qsizetype target;
    if (position >= 0)
        target = std::clamp<qsizetype>(position + step, 0, sequence.size() - 1);
    else
        target = step >= 1 ? 0 : sequence.size() - 1;
    return selectionFor(sequence.at(target));
}

PlanSelection cycledPlanSection(const PlanSelection& current) {
    PlanSection next = PlanSection::active;
    if (current.section == PlanSection::active)
        next = PlanSection::achieved;
    else if (current.section == PlanSection::achieved)
        next = PlanSection::backlog;
    return {std::nullopt, std::nullopt, next};
}

} // namespace quorvel
