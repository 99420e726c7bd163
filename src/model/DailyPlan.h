#pragma once

#include "model/PlanItem.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// The plan of one day: its date key and its items in stored order.
struct DailyPlan {
    QString date;
    QList<PlanItem> items;

    // One item that fails makes the whole day fail.
    static std::optional<DailyPlan> fromJson(const QJsonObject& object, QString* error = nullptr);
    QJsonObject toJson() const;
};

} // namespace quorvel
