#pragma once

#include "model/EnumCoding.h"
#include "model/GitHubIssue.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

enum class PlanItemStatus { focused, inProgress, achieved };

template <>
struct EnumTable<PlanItemStatus> {
    static constexpr std::pair<PlanItemStatus, const char*> entries[] = {
        {PlanItemStatus::focused, "focused"},
        {PlanItemStatus::inProgress, "inProgress"},
        {PlanItemStatus::achieved, "achieved"}};
};

// "owner/name#number": how the plan names an issue.
QString planIssueKey(const QString& repoFullName, qint64 issueNumber);

// One GitHub issue planned for a day. Stored as JSON by the daily plan.
struct PlanItem {
    // A copy of one of the issue's labels, taken when the item was planned.
    struct LabelSnapshot {
        qint64 id = 0;
        QString name;
        QString color;

        // A label without an id gets 0.
        static LabelSnapshot fromLabel(const GitHubIssue::Label& label);
        static std::optional<LabelSnapshot> fromJson(const QJsonObject& object, QString* error = nullptr);
        QJsonObject toJson() const;
        bool operator==(const LabelSnapshot&) const = default;
    };

    QUuid id;
    qint64 issueNumber = 0;
    QString repoFullName;
    QString issueTitle;
    QList<LabelSnapshot> issueLabels;
    PlanItemStatus status = PlanItemStatus::focused;
    QSet<QString> linkedSessionIDs;
    QDateTime addedAt;
    std::optional<QDateTime> achievedAt;

    QString issueKey() const { return planIssueKey(repoFullName, issueNumber); }

    static std::optional<PlanItem> fromJson(const QJsonObject& object, QString* error = nullptr);
    QJsonObject toJson() const;
    bool operator==(const PlanItem&) const = default;
};

} // namespace quorvel
