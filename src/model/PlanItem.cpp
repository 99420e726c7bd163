#include "model/PlanItem.h"

#include "model/RecordFields.h"

#include <QJsonArray>

namespace quorvel {

QString planIssueKey(const QString& repoFullName, qint64 issueNumber) {
    return repoFullName + QLatin1Char('#') + QString::number(issueNumber);
}

PlanItem::LabelSnapshot PlanItem::LabelSnapshot::fromLabel(const GitHubIssue::Label& label) {
    return {label.id.value_or(0), label.name, label.color};
}

std::optional<PlanItem::LabelSnapshot> PlanItem::LabelSnapshot::fromJson(const QJsonObject& object,
                                                                         QString* error) {
    RecordFields f(object);
    LabelSnapshot snapshot;
    snapshot.id = f.integer(QStringLiteral("id"));
    snapshot.name = f.string(QStringLiteral("name"));
    snapshot.color = f.string(QStringLiteral("color"));
    return f.result(snapshot, error);
}

QJsonObject PlanItem::LabelSnapshot::toJson() const {
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("color"), color}};
}

std::optional<PlanItem> PlanItem::fromJson(const QJsonObject& object, QString* error) {
    RecordFields f(object);
    PlanItem item;
    item.id = f.uuid(QStringLiteral("id"));
    item.issueNumber = f.integer(QStringLiteral("issueNumber"));
    item.repoFullName = f.string(QStringLiteral("repoFullName"));
    item.issueTitle = f.string(QStringLiteral("issueTitle"));
    const QJsonArray labels = f.array(QStringLiteral("issueLabels"));
    for (const QJsonValue& entry : labels) {
        if (!f.ok())
            break;
        QString labelError = QStringLiteral("not an object");
        std::optional<LabelSnapshot> label;
        if (entry.isObject())
            label = LabelSnapshot::fromJson(entry.toObject(), &labelError);
        if (!label) {
            f.fail(QStringLiteral("\"issueLabels\": %1").arg(labelError));
            break;
        }
        item.issueLabels.append(*label);
    }
    item.status = f.enumeration<PlanItemStatus>(QStringLiteral("status"));
    const QJsonArray sessionIDs = f.array(QStringLiteral("linkedSessionIDs"));
    for (const QJsonValue& entry : sessionIDs) {
        if (!entry.isString()) {
            f.fail(QStringLiteral("\"linkedSessionIDs\" must hold strings"));
            break;
        }
        item.linkedSessionIDs.insert(entry.toString());
    }
    item.addedAt = f.referenceDate(QStringLiteral("addedAt"));
    item.achievedAt = f.optionalReferenceDate(QStringLiteral("achievedAt"));
    return f.result(item, error);
}

QJsonObject PlanItem::toJson() const {
    QJsonArray labels;
    for (const LabelSnapshot& label : issueLabels)
        labels.append(label.toJson());
    QJsonArray sessions;
    for (const QString& session : linkedSessionIDs)
        sessions.append(session);
    QJsonObject o;
    o.insert(QStringLiteral("id"), uuidText(id));
    o.insert(QStringLiteral("issueNumber"), issueNumber);
    o.insert(QStringLiteral("repoFullName"), repoFullName);
    o.insert(QStringLiteral("issueTitle"), issueTitle);
    o.insert(QStringLiteral("issueLabels"), labels);
    o.insert(QStringLiteral("status"), rawValue(status));
    o.insert(QStringLiteral("linkedSessionIDs"), sessions);
    o.insert(QStringLiteral("addedAt"), encodeReferenceDate(addedAt));
    if (achievedAt)
        o.insert(QStringLiteral("achievedAt"), encodeReferenceDate(*achievedAt));
    return o;
}

} // namespace quorvel
