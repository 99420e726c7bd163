#include "model/IssueWorkLink.h"

#include "model/RecordFields.h"

namespace quorvel {

std::optional<IssueWorkLink> IssueWorkLink::fromJson(const QJsonObject& object, QString* error) {
    RecordFields f(object);
    IssueWorkLink link;
    link.repoFullName = f.string(QStringLiteral("repoFullName"));
    link.issueNumber = f.integer(QStringLiteral("issueNumber"));
    link.branchName = f.optionalString(QStringLiteral("branchName"));
    link.sessionID = f.optionalString(QStringLiteral("sessionID"));
    link.createdAt = f.referenceDate(QStringLiteral("createdAt"));
    link.isSessionConfirmed = f.boolean(QStringLiteral("isSessionConfirmed"));
    link.issueTitle = f.optionalString(QStringLiteral("issueTitle"));
    return f.result(link, error);
}

QJsonObject IssueWorkLink::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("repoFullName"), repoFullName);
    o.insert(QStringLiteral("issueNumber"), issueNumber);
    insertOptional(o, QStringLiteral("branchName"), branchName);
    insertOptional(o, QStringLiteral("sessionID"), sessionID);
    o.insert(QStringLiteral("createdAt"), encodeReferenceDate(createdAt));
    o.insert(QStringLiteral("isSessionConfirmed"), isSessionConfirmed);
    insertOptional(o, QStringLiteral("issueTitle"), issueTitle);
    return o;
}

} // namespace quorvel
