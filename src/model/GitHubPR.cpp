#include "model/GitHubPR.h"

namespace quorvel {

std::optional<GitHubPR::BranchRef> GitHubPR::BranchRef::fromJson(const QJsonObject& object, QString* error) {
    RecordFields f(object);
    BranchRef branch;
    branch.ref = f.string(QStringLiteral("ref"));
    return f.result(branch, error);
}

QJsonObject GitHubPR::BranchRef::toJson() const {
    return {{QStringLiteral("ref"), ref}};
}

PRStatus GitHubPR::status() const {
    if (merged.value_or(false))
        return PRStatus::merged;
    if (draft)
        return PRStatus::draft;
    if (state == QLatin1String("closed"))
        return PRStatus::closed;
    return PRStatus::open;
}

std::optional<GitHubPR> GitHubPR::fromJson(const QJsonObject& object, QString* error) {
    RecordFields f(object);
    GitHubPR pr;
    pr.id = f.integer(QStringLiteral("id"));
    pr.number = f.integer(QStringLiteral("number"));
    pr.title = f.string(QStringLiteral("title"));
    pr.state = f.string(QStringLiteral("state"));
    pr.draft = f.boolean(QStringLiteral("draft"));
    pr.htmlUrl = f.string(QStringLiteral("html_url"));
    for (auto [key, target] :
         {std::pair{QStringLiteral("head"), &pr.head}, {QStringLiteral("base"), &pr.base}}) {
        const QJsonObject branchObject = f.object(key);
        if (!f.ok())
            break;
        QString branchError;
        if (auto branch = BranchRef::fromJson(branchObject, &branchError))
            *target = *branch;
        else
            f.fail(QStringLiteral("\"%1\": %2").arg(key, branchError));
    }
    pr.merged = f.optionalBoolean(QStringLiteral("merged"));
    return f.result(pr, error);
}

QJsonObject GitHubPR::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("number"), number);
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("state"), state);
    o.insert(QStringLiteral("draft"), draft);
    o.insert(QStringLiteral("html_url"), htmlUrl);
    o.insert(QStringLiteral("head"), head.toJson());
    o.insert(QStringLiteral("base"), base.toJson());
    if (merged)
        o.insert(QStringLiteral("merged"), *merged);
    return o;
}

std::optional<QList<GitHubPR>> GitHubPR::listFromJson(const QJsonArray& array, QString* error) {
    QList<GitHubPR> prs;
    prs.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString entryError = QStringLiteral("not an object");
        std::optional<GitHubPR> pr;
        if (array.at(i).isObject())
            pr = fromJson(array.at(i).toObject(), &entryError);
        if (!pr) {
            if (error)
                *error = QStringLiteral("pull request %1: %2").arg(i).arg(entryError);
            return std::nullopt;
        }
        prs.append(*pr);
    }
    return prs;
}

} // namespace quorvel
