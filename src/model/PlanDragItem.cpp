#include "model/PlanDragItem.h"

#include "model/RecordFields.h"

#include <QJsonDocument>
#include <QMimeData>

namespace quorvel {

PlanDragItem PlanDragItem::forPlanItem(const PlanItem& item) {
    return {Source::active, uuidText(item.id), item.issueNumber, item.repoFullName};
}

PlanDragItem PlanDragItem::forBacklogIssue(const QString& repoFullName, qint64 issueNumber) {
    return {Source::backlog, planIssueKey(repoFullName, issueNumber), issueNumber, repoFullName};
}

std::optional<PlanDragItem> PlanDragItem::fromJson(const QJsonObject& object, QString* error) {
    RecordFields f(object);
    PlanDragItem item;
    item.source = f.enumeration<Source>(QStringLiteral("source"));
    item.itemID = f.string(QStringLiteral("itemID"));
    item.issueNumber = f.integer(QStringLiteral("issueNumber"));
    item.repoFullName = f.string(QStringLiteral("repoFullName"));
    return f.result(item, error);
}

QJsonObject PlanDragItem::toJson() const {
    return {{QStringLiteral("source"), rawValue(source)},
            {QStringLiteral("itemID"), itemID},
            {QStringLiteral("issueNumber"), issueNumber},
            {QStringLiteral("repoFullName"), repoFullName}};
}

QString PlanDragItem::mimeType() {
    // Generic binary data: the desktop has no closer match for an app-private payload.
    return QStringLiteral("application/octet-stream");
}

std::unique_ptr<QMimeData> PlanDragItem::toMimeData() const {
    auto data = std::make_unique<QMimeData>();
    data->setData(mimeType(), QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
    return data;
}

std::optional<PlanDragItem> PlanDragItem::fromMimeData(const QMimeData* data) {
    if (!data || !data->hasFormat(mimeType()))
        return std::nullopt;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(data->data(mimeType()), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

} // namespace quorvel
