#pragma once

#include "model/EnumCoding.h"
#include "model/PlanItem.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

class QMimeData;

namespace quorvel {

// What a plan card or a backlog row carries while it is dragged.
struct PlanDragItem {
    enum class Source { active, backlog };

    Source source = Source::active;
    QString itemID; // active: the plan item's id (upper-case UUID text); backlog: the issue key
    qint64 issueNumber = 0;
    QString repoFullName;

    static PlanDragItem forPlanItem(const PlanItem& item);
    static PlanDragItem forBacklogIssue(const QString& repoFullName, qint64 issueNumber);

    static std::optional<PlanDragItem> fromJson(const QJsonObject& object, QString* error = nullptr);
    QJsonObject toJson() const;

    // The drag payload: the record as compact JSON under mimeType().
    static QString mimeType();
    std::unique_ptr<QMimeData> toMimeData() const;
    // Data that does not decode as a drag item gives nothing.
    static std::optional<PlanDragItem> fromMimeData(const QMimeData* data);
};

template <>
struct EnumTable<PlanDragItem::Source> {
    static constexpr std::pair<PlanDragItem::Source, const char*> entries[] = {
        {PlanDragItem::Source::active, "active"}, {PlanDragItem::Source::backlog, "backlog"}};
};

} // namespace quorvel
