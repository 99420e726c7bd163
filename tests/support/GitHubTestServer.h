#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace quorvel::test {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as it reached the server.
struct RecordedRequest {
    QByteArray method;
    QByteArray path;    // as sent, still percent-encoded, without the query
    QByteArray query;   // as sent, without "?"
    HeaderList headers; // in the order sent, names as sent
    QByteArray body;

    bool hasHeader(const QByteArray& name) const;
    QByteArray header(const QByteArray& name) const;
    QUrlQuery queryItems() const { return QUrlQuery(QString::fromUtf8(query)); }
    QJsonObject json() const;
    // The body as a form (application/x-www-form-urlencoded), decoded.
    QUrlQuery form() const;
};

// A reply the test dictates instead of the server's own answer.
struct CannedReply {
    int status = 200;
    HeaderList headers;
    QByteArray body;

    static CannedReply json(int status, const QJsonValue& value, HeaderList extra = {});
    static CannedReply raw(int status, const QByteArray& body, const QByteArray& contentType);
    static CannedReply empty(int status);
};

// A GitHub stand-in on 127.0.0.1 (REST under "/repos/", GraphQL at "/graphql", the OAuth token
// endpoint at "/login/oauth/access_token"), speaking GitHub's JSON shapes, statuses and headers:
// Bearer tokens (401 "Bad credentials"), the X-RateLimit headers with 403 once spent, ETags with
// 304 on a matching If-None-Match (not counted against the limit), 404 for unknown repositories
// and items, 422 with GitHub's "errors" body for invalid writes. It keeps repositories' issues,
// pull requests, milestones, labels and branches in memory and records every request. A test may
// override the answer for a method and path.
class GitHubTestServer : public QObject {
    Q_OBJECT
public:
    explicit GitHubTestServer(QObject* parent = nullptr);
    // Listening on `port` of 127.0.0.1 (0: any free one).
    explicit GitHubTestServer(quint16 port, QObject* parent = nullptr);
    ~GitHubTestServer() override;

    // "http://127.0.0.1:<port>"
    QUrl url() const;

    void acceptToken(const QString& token);
    // The times it stamps (created, updated, closed) come from a clock that starts at 2026-01-01
    // and moves a minute per stamp, so tests are repeatable. On the wall clock, each stamp from
    // then on is the current time (never before the last one given), as a person trying the app
    // against the server expects of an issue closed today.
    void useWallClock() { m_wallClock = true; }
    void setRateLimitRemaining(qint64 remaining) { m_rateRemaining = remaining; }
    qint64 rateLimitRemaining() const { return m_rateRemaining; }

    // Repository data. `repo` is "owner/name".
    void addRepository(const QString& repo);
    // Renames (or transfers) a repository as GitHub does: requests for the old name are
    // redirected (301 for GET, 307 otherwise) to "/repositories/<id>/…", which answers for it.
    void renameRepository(const QString& from, const QString& to);
    QJsonObject addIssue(const QString& repo, const QString& title,
                         const QString& state = QStringLiteral("open"), const QStringList& labelNames = {});
    QJsonObject addPullRequest(const QString& repo, const QString& title, const QString& head,
                               const QString& base = QStringLiteral("main"));
    QJsonObject addMilestone(const QString& repo, const QString& title);
    QJsonObject addLabel(const QString& repo, const QString& name,
                         const QString& color = QStringLiteral("ededed"));
    void setBranch(const QString& repo, const QString& ref, const QString& sha);
    QString branchSha(const QString& repo, const QString& ref) const;

    // GitHub's lists as GET would return them (issues include pull requests, newest first).
    QJsonArray issues(const QString& repo) const;
    QJsonArray pulls(const QString& repo) const;
    QJsonArray milestones(const QString& repo) const;
    QJsonArray labels(const QString& repo) const;

    // The OAuth app the token endpoint knows, and a code it will exchange once for `token`.
    void setOAuthApp(const QString& clientId, const QString& clientSecret);
    void addAuthorizationCode(const QString& code, const QString& token);

    // Answers `method` on `path` (percent-encoded as the client sends it, no query; a trailing "*"
    // matches any rest) with `reply`, `times` times (-1: every time) before the server's own
    // handling resumes. Overridden replies carry exactly the headers given.
    void overrideReply(const QByteArray& method, const QByteArray& path, const CannedReply& reply,
                       int times = -1);
    // Answers `method` on `path` with `reply` every time from now on, in place of earlier overrides of it.
    void replaceReply(const QByteArray& method, const QByteArray& path, const CannedReply& reply);
    // Holds back the answers to `method` on `path` until releaseHeld() (to interleave requests).
    void holdReplies(const QByteArray& method, const QByteArray& path);
    void releaseHeld();
    // Sends the held answer at `index` (in the order held) alone; the hold stays in force.
    void releaseHeldAt(int index);
    int heldCount() const { return m_held.size(); }

    QList<RecordedRequest> requests() const { return m_requests; }
    // `path` as in overrideReply: a trailing "*" matches any rest.
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const;
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived(const QByteArray& method, const QByteArray& path);

private:
    struct Repo {
        QString owner;
        QString name;
        qint64 id = 0;
        QList<QJsonObject> issues; // issues and pull requests as issues, in creation order
        QList<QJsonObject> pulls;
        QList<QJsonObject> milestones;
        QList<QJsonObject> labels;
        QHash<QString, QString> branches; // name -> sha
        qint64 nextNumber = 1;
        qint64 nextMilestone = 1;
    };
    struct Override {
        QByteArray method;
        QByteArray path;
        CannedReply reply;
        int times;
    };
    struct Held {
        QTcpSocket* socket;
        CannedReply reply;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    CannedReply handle(const RecordedRequest& request);
    CannedReply handleRest(const RecordedRequest& request, const QList<QString>& segments);
    CannedReply handleGraphql(const RecordedRequest& request);
    CannedReply handleTokenExchange(const RecordedRequest& request);
    CannedReply withRateLimit(CannedReply reply, bool counted);
    void send(QTcpSocket* socket, const CannedReply& reply);

    Repo* repo(const QString& owner, const QString& name);
    Repo* repoById(qint64 id);
    const Repo* repo(const QString& fullName) const;
    QString stamp();
    QJsonObject user() const;
    QJsonObject repoJson(const Repo& repo) const;
    QJsonObject labelJson(const Repo& repo, const QString& name, const QString& color,
                          const QJsonValue& description);
    QJsonObject issueJson(Repo& repo, const QString& title, const QJsonValue& body, const QJsonArray& labels,
                          const QJsonValue& milestone);
    QJsonObject findLabel(const Repo& repo, const QString& name) const;

    QTcpServer* m_server = nullptr;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<RecordedRequest> m_requests;
    QList<Override> m_overrides;
    QList<QPair<QByteArray, QByteArray>> m_holds;
    QList<Held> m_held;
    QStringList m_tokens;
    qint64 m_rateRemaining = 5000;
    QHash<QString, Repo> m_repos;        // key: lower-case "owner/name"
    QHash<QString, qint64> m_movedRepos; // old lower-case "owner/name" -> id
    qint64 m_nextId = 1000;
    qint64 m_clock = 0;
    bool m_wallClock = false;
    QDateTime m_lastStamp;
    QString m_clientId;
    QString m_clientSecret;
    QHash<QString, QString> m_codes;
};

} // namespace quorvel::test
