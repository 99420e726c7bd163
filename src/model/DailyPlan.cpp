#include "model/DailyPlan.h"

#include "model/RecordFields.h"

#include <QJsonArray>

namespace quorvel {

std::optional<DailyPlan> DailyPlan::fromJson(const QJsonObject& object, QString* error) {
    RecordFields f(object);
    DailyPlan plan;
    plan.date = f.string(QStringLiteral("date"));
    const QJsonArray items = f.array(QStringLiteral("items"));
    for (qsizetype i = 0; f.ok() && i < items.size(); ++i) {
        QString itemError = QStringLiteral("not an object");
        std::optional<PlanItem> item;
        if (items.at(i).isObject())
            item = PlanItem::fromJson(items.at(i).toObject(), &itemError);
        if (!item)
            f.fail(QStringLiteral("\"items\"[%1]: %2").arg(i).arg(itemError));
        else
            plan.items.append(*item);
    }
    return f.result(plan, error);
}

QJsonObject DailyPlan::toJson() const {
    QJsonArray array;
    for (const PlanItem& item : items)
        array.append(item.toJson());
    return {{QStringLiteral("date"), date}, {QStringLiteral("items"), array}};
}

} // namespace quorvel
