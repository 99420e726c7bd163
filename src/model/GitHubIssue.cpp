#include "model/GitHubIssue.h"

#include <QHashFunctions>
#include <QJsonArray>

namespace quorvel {

namespace {

// Decodes a nested object with `decode`, passing its failure on to the enclosing reader.
template <typename T, typename Decode>
std::optional<T> nested(RecordFields& fields, const QString& key, const std::optional<QJsonObject>& object,
                        Decode decode) {
    if (!object || !fields.ok())
        return std::nullopt;
    QString error;
    auto value = decode(*object, &error);
    if (!value)
        fields.fail(QStringLiteral("\"%1\": %2").arg(key, error));
    return value;
}

} // namespace

std::optional<GitHubIssue::Label> GitHubIssue::Label::fromJson(const QJsonObject& object, QString* error) {
    RecordFields f(object);
    Label label;
    label.id = f.optionalInteger(QStringLiteral("id"));
    label.name = f.string(QStringLiteral("name"));
    label.color = f.string(QStringLiteral("color"));
    return f.result(label, error);
}

QJsonObject GitHubIssue::Label::toJson() const {
    QJsonObject o;
    if (id)
        o.insert(QStringLiteral("id"), *id);
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("color"), color);
    return o;
}

std::optional<GitHubIssue::Milestone> GitHubIssue::Milestone::fromJson(const QJsonObject& object,
                                                                       QString* error) {
    RecordFields f(object);
    Milestone milestone;
    milestone.id = f.integer(QStringLiteral("id"));
    milestone.number = f.integer(QStringLiteral("number"));
    milestone.title = f.string(QStringLiteral("title"));
    return f.result(milestone, error);
}

QJsonObject GitHubIssue::Milestone::toJson() const {
    return {{QStringLiteral("id"), id}, {QStringLiteral("number"), number}, {QStringLiteral("title"), title}};
}

std::optional<GitHubIssue::User> GitHubIssue::User::fromJson(const QJsonObject& object, QString* error) {
    RecordFields f(object);
    User user;
    user.login = f.string(QStringLiteral("login"));
    return f.result(user, error);
}

QJsonObject GitHubIssue::User::toJson() const {
    return {{QStringLiteral("login"), login}};
}

std::optional<GitHubIssue::PullRequestRef> GitHubIssue::PullRequestRef::fromJson(const QJsonObject& object,
                                                                                 QString* error) {
    RecordFields f(object);
    PullRequestRef ref;
    ref.url = f.string(QStringLiteral("url"));
    return f.result(ref, error);
}

QJsonObject GitHubIssue::PullRequestRef::toJson() const {
    return {{QStringLiteral("url"), url}};
}

std::optional<GitHubIssue> GitHubIssue::fromJson(const QJsonObject& object, const GitHubDateCoding& dates,
                                                 QString* error) {
    RecordFields f(object);
    GitHubIssue issue;
    issue.id = f.integer(QStringLiteral("id"));
    issue.nodeId = f.string(QStringLiteral("node_id"));
    issue.number = f.integer(QStringLiteral("number"));
    issue.title = f.string(QStringLiteral("title"));
    issue.body = f.optionalString(QStringLiteral("body"));
    issue.state = f.string(QStringLiteral("state"));
    issue.createdAt = f.date(QStringLiteral("created_at"), dates);
    issue.closedAt = f.optionalDate(QStringLiteral("closed_at"), dates);
    const QJsonArray labels = f.array(QStringLiteral("labels"));
    for (const QJsonValue& entry : labels) {
        if (!f.ok())
            break;
        if (!entry.isObject()) {
            f.fail(QStringLiteral("\"labels\" must hold objects"));
            break;
        }
        if (auto label = nested<Label>(f, QStringLiteral("labels"), entry.toObject(), &Label::fromJson))
            issue.labels.append(*label);
    }
    issue.milestone = nested<Milestone>(f, QStringLiteral("milestone"),
                                        f.optionalObject(QStringLiteral("milestone")), &Milestone::fromJson);
    issue.assignee = nested<User>(f, QStringLiteral("assignee"), f.optionalObject(QStringLiteral("assignee")),
                                  &User::fromJson);
    issue.htmlUrl = f.string(QStringLiteral("html_url"));
    issue.pullRequest =
        nested<PullRequestRef>(f, QStringLiteral("pull_request"),
                               f.optionalObject(QStringLiteral("pull_request")), &PullRequestRef::fromJson);
    return f.result(issue, error);
}

QJsonObject GitHubIssue::toJson(const GitHubDateCoding& dates) const {
    QJsonObject o;
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("node_id"), nodeId);
    o.insert(QStringLiteral("number"), number);
    o.insert(QStringLiteral("title"), title);
    insertOptional(o, QStringLiteral("body"), body);
    o.insert(QStringLiteral("state"), state);
    o.insert(QStringLiteral("created_at"), dates.encode(createdAt));
    if (closedAt)
        o.insert(QStringLiteral("closed_at"), dates.encode(*closedAt));
    QJsonArray labelArray;
    for (const Label& label : labels)
        labelArray.append(label.toJson());
    o.insert(QStringLiteral("labels"), labelArray);
    if (milestone)
        o.insert(QStringLiteral("milestone"), milestone->toJson());
    if (assignee)
        o.insert(QStringLiteral("assignee"), assignee->toJson());
    o.insert(QStringLiteral("html_url"), htmlUrl);
    if (pullRequest)
        o.insert(QStringLiteral("pull_request"), pullRequest->toJson());
    return o;
}

std::optional<QList<GitHubIssue>> GitHubIssue::listFromJson(const QJsonArray& array,
                                                            const GitHubDateCoding& dates, QString* error) {
    QList<GitHubIssue> issues;
    issues.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString entryError;
        std::optional<GitHubIssue> issue;
        if (array.at(i).isObject())
            issue = fromJson(array.at(i).toObject(), dates, &entryError);
        else
            entryError = QStringLiteral("not an object");
        if (!issue) {
            if (error)
                *error = QStringLiteral("issue %1: %2").arg(i).arg(entryError);
            return std::nullopt;
        }
        issues.append(*issue);
    }
    return issues;
}

size_t qHash(const GitHubIssue::Label& label, size_t seed) noexcept {
    return qHashMulti(seed, label.id.has_value(), label.id.value_or(0), label.name, label.color);
}

size_t qHash(const GitHubIssue::Milestone& milestone, size_t seed) noexcept {
    return qHashMulti(seed, milestone.id, milestone.number, milestone.title);
}

} // namespace quorvel
