// Milestone and label writes of GitHubService.
#include "github/GitHubAuthService.h"
#include "github/GitHubError.h"
#include "github/GitHubRest.h"
#include "github/GitHubService.h"
#include "model/JsonCoding.h"
#include "system/LogText.h"
#include "system/Logging.h"

#include <QSet>

namespace quorvel {

namespace {

template <typename T>
T decodeRecord(const QByteArray& body) {
    const QJsonDocument document = rest::parseJson(body);
    if (!document.isObject())
        throw DecodingError(QStringLiteral("expected a JSON object"));
    QString error;
    std::optional<T> record = T::fromJson(document.object(), &error);
    if (!record)
        throw DecodingError(error);
    return *record;
}

// Label identity: exact text, letter case included, canonically equivalent forms counting equal.
bool sameLabelName(const QString& a, const QString& b) {
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

QString milestonePath(qint64 number) {
    return QStringLiteral("/milestones/") + QString::number(number);
}

QString labelPath(const QString& name) {
    return QStringLiteral("/labels/") + rest::encodedPathSegment(name);
}

QJsonObject withDescription(QJsonObject object, const std::optional<QString>& description) {
    if (description)
        object.insert(QStringLiteral("description"), *description);
    return object;
}

} // namespace

QCoro::Task<GitHubIssue::Milestone> GitHubService::createMilestone(QString owner, QString repo, QString title,
                                                                   std::optional<QString> description) {
    QPointer<GitHubService> self(this);
    const QJsonObject json = withDescription(QJsonObject{{QStringLiteral("title"), title}}, description);
    const QString path = QStringLiteral("/milestones");
    const QByteArray verb("POST");
    const std::optional<QJsonObject> payload = json;
    const QByteArray reply = co_await write(owner, repo, path, verb, payload, 201);
    const auto milestone = decodeRecord<GitHubIssue::Milestone>(reply);
    if (!self)
        co_return milestone;
    QList<GitHubIssue::Milestone>& list = m_repoMilestones[cacheKey(owner, repo)];
    if (std::none_of(list.begin(), list.end(), [&](const auto& m) { return m.number == milestone.number; })) {
        list.append(milestone);
        emit repoMilestonesChanged();
    }
    co_return milestone;
}

QCoro::Task<GitHubIssue::Milestone> GitHubService::updateMilestone(QString owner, QString repo, qint64 number,
                                                                   QString title,
                                                                   std::optional<QString> description) {
    QPointer<GitHubService> self(this);
    const QJsonObject json = withDescription(QJsonObject{{QStringLiteral("title"), title}}, description);
    const QString path = milestonePath(number);
    const QByteArray verb("PATCH");
    const std::optional<QJsonObject> payload = json;
    const QByteArray reply = co_await write(owner, repo, path, verb, payload, 200);
    const auto milestone = decodeRecord<GitHubIssue::Milestone>(reply);
    if (!self)
        co_return milestone;
    auto it = m_repoMilestones.find(cacheKey(owner, repo));
    if (it != m_repoMilestones.end()) {
        for (GitHubIssue::Milestone& entry : *it) {
            if (entry.number == number) {
                entry = milestone;
                emit repoMilestonesChanged();
                break;
            }
        }
    }
    co_return milestone;
}

QCoro::Task<void> GitHubService::deleteMilestone(QString owner, QString repo, qint64 number) {
    QPointer<GitHubService> self(this);
    const QString path = milestonePath(number);
    const QByteArray verb("DELETE");
    const std::optional<QJsonObject> payload;
    co_await write(owner, repo, path, verb, payload, 204);
    if (!self)
        co_return;
    auto it = m_repoMilestones.find(cacheKey(owner, repo));
    if (it != m_repoMilestones.end()) {
        it->removeIf([&](const GitHubIssue::Milestone& m) { return m.number == number; });
        emit repoMilestonesChanged();
    }
}

QCoro::Task<GitHubIssue::Label> GitHubService::createLabel(QString owner, QString repo, QString name,
                                                           QString color,
                                                           std::optional<QString> description) {
    QPointer<GitHubService> self(this);
    const QJsonObject json = withDescription(
        QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("color"), color}}, description);
    const QString path = QStringLiteral("/labels");
    const QByteArray verb("POST");
    const std::optional<QJsonObject> payload = json;
    const QByteArray reply = co_await write(owner, repo, path, verb, payload, 201);
    const auto label = decodeRecord<GitHubIssue::Label>(reply);
    if (!self)
        co_return label;
    QList<GitHubIssue::Label>& list = m_repoLabels[cacheKey(owner, repo)];
    if (std::none_of(list.begin(), list.end(),
                     [&](const auto& l) { return sameLabelName(l.name, label.name); })) {
        list.append(label);
        emit repoLabelsChanged();
    }
    co_return label;
}

QCoro::Task<void> GitHubService::deleteLabel(QString owner, QString repo, QString name) {
    QPointer<GitHubService> self(this);
    const QString path = labelPath(name);
    const QByteArray verb("DELETE");
    const std::optional<QJsonObject> payload;
    co_await write(owner, repo, path, verb, payload, 204);
    if (!self)
        co_return;
    const QString key = cacheKey(owner, repo);
    auto it = m_repoLabels.find(key);
    if (it != m_repoLabels.end()) {
        it->removeIf([&](const GitHubIssue::Label& l) { return sameLabelName(l.name, name); });
        emit repoLabelsChanged();
    }
    applyLabelChangeToCachedIssues(name, std::nullopt, key);
    bumpIssueStateVersion();
}

QCoro::Task<GitHubIssue::Label> GitHubService::sendLabelUpdate(QString owner, QString repo,
                                                               QString currentName, QString newName,
                                                               QString color,
                                                               std::optional<QString> description) {
    QPointer<GitHubService> self(this);
    const QString token = requireToken();
    qCInfo(lcGitHubService, "Sending label update repo=%s/%s current=%s new=%s color=%s",
           qUtf8Printable(logText(owner)), qUtf8Printable(logText(repo)),
           qUtf8Printable(logText(currentName)), qUtf8Printable(logText(newName)),
           qUtf8Printable(logText(color)));
    const QJsonObject json = withDescription(
        QJsonObject{{QStringLiteral("new_name"), newName}, {QStringLiteral("color"), color}}, description);
    const QString path = labelPath(currentName);
    const QByteArray verb("PATCH");
    const std::optional<QJsonObject> payload = json;
    const HttpReply reply = co_await sendWrite(owner, repo, path, verb, payload, token);
    if (reply.status != 200) {
        const std::optional<QString> message = rest::apiErrorMessage(reply.body);
        if (!message) {
            qCWarning(lcGitHubService, "Label update failed repo=%s/%s current=%s new=%s status=%d",
                      qUtf8Printable(logText(owner)), qUtf8Printable(logText(repo)),
                      qUtf8Printable(logText(currentName)), qUtf8Printable(logText(newName)), reply.status);
            throw GitHubError::httpError(reply.status);
        }
        qCWarning(lcGitHubService, "Label update failed repo=%s/%s current=%s new=%s status=%d message=%s",
                  qUtf8Printable(logText(owner)), qUtf8Printable(logText(repo)),
                  qUtf8Printable(logText(currentName)), qUtf8Printable(logText(newName)), reply.status,
                  qUtf8Printable(logText(*message)));
        throw GitHubError::apiValidationError(reply.status, *message);
    }
    const auto label = decodeRecord<GitHubIssue::Label>(reply.body);
    qCInfo(lcGitHubService, "Label update succeeded repo=%s/%s current=%s returned=%s",
           qUtf8Printable(logText(owner)), qUtf8Printable(logText(repo)),
           qUtf8Printable(logText(currentName)), qUtf8Printable(logText(label.name)));
    if (!self)
        co_return label;
    const QString key = cacheKey(owner, repo);
    QList<GitHubIssue::Label>& list = m_repoLabels[key];
    auto current = std::find_if(list.begin(), list.end(),
                                [&](const auto& l) { return sameLabelName(l.name, currentName); });
    if (current != list.end())
        *current = label;
    else if (std::none_of(list.begin(), list.end(),
                          [&](const auto& l) { return sameLabelName(l.name, label.name); }))
        list.append(label);
    emit repoLabelsChanged();
    applyLabelChangeToCachedIssues(currentName, label, key);
    bumpIssueStateVersion();
    co_return label;
}

QCoro::Task<GitHubIssue::Label> GitHubService::updateLabel(QString owner, QString repo, QString currentName,
                                                           QString newName, QString color,
                                                           std::optional<QString> description) {
    QPointer<GitHubService> self(this);
    const bool caseOnly = currentName != newName && currentName.compare(newName, Qt::CaseInsensitive) == 0;
    if (!caseOnly)
        co_return co_await sendLabelUpdate(owner, repo, currentName, newName, color, description);

    const QString temporary = temporaryLabelName(m_repoLabels.value(cacheKey(owner, repo)));
    qCInfo(lcGitHubService, "Case-only label rename detected repo=%s/%s current=%s temp=%s final=%s",
           qUtf8Printable(logText(owner)), qUtf8Printable(logText(repo)),
           qUtf8Printable(logText(currentName)), qUtf8Printable(logText(temporary)),
           qUtf8Printable(logText(newName)));
    co_await sendLabelUpdate(owner, repo, currentName, temporary, color, description);
    if (!self)
        throw NetworkError(QNetworkReply::OperationCanceledError,
                           QStringLiteral("The request was cancelled."));
    std::exception_ptr secondFailure;
    try {
        co_return co_await sendLabelUpdate(owner, repo, temporary, newName, color, description);
    } catch (...) {
        secondFailure = std::current_exception();
    }
    if (self) {
        try {
            co_await sendLabelUpdate(owner, repo, temporary, currentName, color, description);
        } catch (...) {
            // The rollback's own outcome is dropped: the caller hears of the step that failed.
        }
    }
    std::rethrow_exception(secondFailure);
}

QString GitHubService::temporaryLabelName(const QList<GitHubIssue::Label>& labels,
                                          const std::function<QUuid()>& makeUuid) {
    QSet<QString> taken;
    for (const GitHubIssue::Label& label : labels)
        taken.insert(label.name.toLower());
    for (;;) {
        const QString candidate = QStringLiteral("tmp-") + uuidText(makeUuid()).left(8);
        if (!taken.contains(candidate.toLower()))
            return candidate;
    }
}

void GitHubService::applyLabelChangeToCachedIssues(const QString& oldName,
                                                   const std::optional<GitHubIssue::Label>& newLabel,
                                                   const QString& repoKey) {
    const auto rewrite = [&](Cache<GitHubIssue>& cache, void (GitHubService::*changed)()) {
        auto it = cache.find(repoKey);
        if (it == cache.end())
            return;
        for (GitHubIssue& issue : *it) {
            QList<GitHubIssue::Label> labels;
            for (const GitHubIssue::Label& label : issue.labels) {
                if (!sameLabelName(label.name, oldName))
                    labels.append(label);
                else if (newLabel)
                    labels.append(*newLabel);
            }
            if (labels != issue.labels)
                issue.labels = labels;
        }
        emit(this->*changed)();
    };
    rewrite(m_issues, &GitHubService::issuesChanged);
    rewrite(m_closedIssues, &GitHubService::closedIssuesChanged);
}

} // namespace quorvel
