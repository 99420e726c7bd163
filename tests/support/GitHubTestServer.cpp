#include "support/GitHubTestServer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace quorvel::test {

namespace github_test_server {

const QString kDocs = QStringLiteral("https://docs.github.com/rest");

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    default:
        return "Status";
    }
}

CannedReply notFound() {
    return CannedReply::json(404, QJsonObject{{"message", "Not Found"}, {"documentation_url", kDocs}});
}

CannedReply validationFailed(const QJsonArray& errors) {
    return CannedReply::json(
        422, QJsonObject{{"message", "Validation Failed"}, {"errors", errors}, {"documentation_url", kDocs}});
}

// A pattern ending in "*" matches every path that starts with the rest.
bool pathMatches(const QByteArray& pattern, const QByteArray& path) {
    if (pattern.endsWith('*'))
        return path.startsWith(pattern.chopped(1));
    return pattern == path;
}

QString decodeSegment(const QByteArray& segment) {
    return QUrl::fromPercentEncoding(segment);
}

QString nodeId(const char* prefix, qint64 id) {
    return QString::fromLatin1(prefix) + QString::fromLatin1(QByteArray::number(id).toBase64());
}

// Records kept in creation order, as GitHub lists them: newest first.
QJsonArray newestFirst(const QList<QJsonObject>& records) {
    QJsonArray array;
    for (auto it = records.crbegin(); it != records.crend(); ++it)
        array.append(*it);
    return array;
}

} // namespace github_test_server

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QJsonObject RecordedRequest::json() const {
    return QJsonDocument::fromJson(body).object();
}

QUrlQuery RecordedRequest::form() const {
    QByteArray text = body;
    text.replace('+', ' ');
    QUrlQuery query;
    for (const QByteArray& pair : text.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            continue;
        query.addQueryItem(QUrl::fromPercentEncoding(pair.left(eq)),
                           QUrl::fromPercentEncoding(pair.mid(eq + 1)));
    }
    return query;
}

CannedReply CannedReply::json(int status, const QJsonValue& value, HeaderList extra) {
    CannedReply reply;
    reply.status = status;
    reply.headers = std::move(extra);
    reply.headers.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    reply.body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return reply;
}

CannedReply CannedReply::raw(int status, const QByteArray& body, const QByteArray& contentType) {
    CannedReply reply;
    reply.status = status;
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray(contentType)));
    reply.body = body;
    return reply;
}

CannedReply CannedReply::empty(int status) {
    CannedReply reply;
    reply.status = status;
    return reply;
}

GitHubTestServer::GitHubTestServer(QObject* parent)
    : GitHubTestServer(0, parent) {}

GitHubTestServer::GitHubTestServer(quint16 port, QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this)) {
    if (!m_server->listen(QHostAddress::LocalHost, port))
        qFatal("GitHubTestServer: cannot listen on 127.0.0.1:%u", unsigned(port));
    connect(m_server, &QTcpServer::newConnection, this, &GitHubTestServer::onNewConnection);
}

GitHubTestServer::~GitHubTestServer() = default;

QUrl GitHubTestServer::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()));
}

void GitHubTestServer::acceptToken(const QString& token) {
    // A header value's surrounding blanks are not part of it (HTTP).
    m_tokens.append(token.trimmed());
}

void GitHubTestServer::setOAuthApp(const QString& clientId, const QString& clientSecret) {
    m_clientId = clientId;
    m_clientSecret = clientSecret;
}

void GitHubTestServer::addAuthorizationCode(const QString& code, const QString& token) {
    m_codes.insert(code, token);
}

void GitHubTestServer::replaceReply(const QByteArray& method, const QByteArray& path,
                                    const CannedReply& reply) {
    m_overrides.removeIf([&](const Override& o) { return o.method == method && o.path == path; });
    overrideReply(method, path, reply);
}

void GitHubTestServer::overrideReply(const QByteArray& method, const QByteArray& path,
                                     const CannedReply& reply, int times) {
    m_overrides.append({method, path, reply, times});
}

void GitHubTestServer::holdReplies(const QByteArray& method, const QByteArray& path) {
    m_holds.append({method, path});
}

void GitHubTestServer::releaseHeld() {
    m_holds.clear();
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held& h : held)
        if (h.socket)
            send(h.socket, h.reply);
}

void GitHubTestServer::releaseHeldAt(int index) {
    if (index < 0 || index >= m_held.size())
        return;
    const Held held = m_held.takeAt(index);
    if (held.socket)
        send(held.socket, held.reply);
}

QList<RecordedRequest> GitHubTestServer::requestsTo(const QByteArray& method, const QByteArray& path) const {
    QList<RecordedRequest> result;
    for (const RecordedRequest& r : m_requests)
        if (r.method == method && github_test_server::pathMatches(path, r.path))
            result.append(r);
    return result;
}

// ---- connections -------------------------------------------------------------------------------

void GitHubTestServer::onNewConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            for (Held& h : m_held)
                if (h.socket == socket)
                    h.socket = nullptr;
            socket->deleteLater();
        });
    }
}

void GitHubTestServer::onReadyRead(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() < 2) {
            socket->disconnectFromHost();
            return;
        }
        RecordedRequest request;
        request.method = requestLine[0];
        const QByteArray target = requestLine[1];
        const qsizetype q = target.indexOf('?');
        request.path = q < 0 ? target : target.left(q);
        request.query = q < 0 ? QByteArray() : target.mid(q + 1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append(qMakePair(QByteArray(name), QByteArray(value)));
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);

        m_requests.append(request);
        const CannedReply reply = handle(request);
        const bool hold = std::any_of(m_holds.begin(), m_holds.end(), [&](const auto& h) {
            return h.first == request.method && github_test_server::pathMatches(h.second, request.path);
        });
        if (hold)
            m_held.append({socket, reply});
        else
            send(socket, reply, deliveryFor(request));
        emit requestReceived(request.method, request.path);
    }
}

void GitHubTestServer::setDelivery(const QByteArray& method, const QByteArray& path, const Delivery& delivery,
                                   int times) {
    m_deliveries.append({method, path, delivery, times});
}

Delivery GitHubTestServer::deliveryFor(const RecordedRequest& request) {
    for (qsizetype i = 0; i < m_deliveries.size(); ++i) {
        DeliveryRule& rule = m_deliveries[i];
        if (rule.method != request.method || !github_test_server::pathMatches(rule.path, request.path))
            continue;
        const Delivery delivery = rule.delivery;
        if (rule.times > 0 && --rule.times == 0)
            m_deliveries.removeAt(i);
        return delivery;
    }
    return {};
}

void GitHubTestServer::send(QTcpSocket* socket, const CannedReply& reply, const Delivery& delivery) {
    using Mode = Delivery::Mode;
    if (delivery.mode == Mode::silent)
        return;
    const bool hasBody = reply.status != 204 && reply.status != 304;
    // qCompress gives a zlib stream after a four-byte length of its own.
    const QByteArray body = delivery.deflate ? qCompress(reply.body).mid(4) : reply.body;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                     github_test_server::reasonPhrase(reply.status) + "\r\n";
    out += "Server: GitHub.com\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    if (delivery.deflate)
        out += "Content-Encoding: deflate\r\n";
    if (delivery.mode == Mode::untilClose)
        out += "Connection: close\r\n";
    else if (hasBody)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "\r\n";
    QByteArray trickled;
    if (delivery.mode == Mode::trickle)
        trickled = hasBody ? body : QByteArray();
    else if (hasBody)
        out += delivery.mode == Mode::cutShort || delivery.mode == Mode::stalled
                   ? body.left(delivery.keepBytes)
                   : body;

    switch (delivery.mode) {
    case Mode::whole:
    case Mode::stalled:
    case Mode::silent:
        socket->write(out);
        break;
    case Mode::cutShort:
    case Mode::untilClose:
        socket->write(out);
        socket->disconnectFromHost(); // after what is written has gone
        break;
    case Mode::trickle: {
        socket->write(out);
        auto* timer = new QTimer(socket);
        auto position = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, trickled, position] {
            if (*position >= trickled.size()) {
                timer->deleteLater();
                return;
            }
            socket->write(trickled.mid((*position)++, 1));
        });
        timer->start(std::max(1, delivery.intervalMs));
        break;
    }
    }
}

// ---- routing -----------------------------------------------------------------------------------

CannedReply GitHubTestServer::handle(const RecordedRequest& request) {
    for (qsizetype i = 0; i < m_overrides.size(); ++i) {
        Override& o = m_overrides[i];
        if (o.method != request.method || !github_test_server::pathMatches(o.path, request.path))
            continue;
        const CannedReply reply = o.reply;
        if (o.times > 0 && --o.times == 0)
            m_overrides.removeAt(i);
        return reply;
    }
    if (request.path == "/login/oauth/access_token" && request.method == "POST")
        return handleTokenExchange(request);

    const QByteArray authorization = request.header("Authorization");
    const bool authorized = authorization.startsWith("Bearer ") &&
                            m_tokens.contains(QString::fromUtf8(authorization.mid(7)).trimmed());
    // GitHub's refusals carry the rate-limit headers too (not counted here).
    if (!authorized)
        return withRateLimit(
            CannedReply::json(401, QJsonObject{{"message", "Bad credentials"},
                                               {"documentation_url", github_test_server::kDocs}}),
            false);

    if (request.path == "/graphql" && request.method == "POST")
        return handleGraphql(request);

    QList<QString> segments;
    const QList<QByteArray> raw = request.path.split('/');
    for (qsizetype i = 1; i < raw.size(); ++i)
        segments.append(github_test_server::decodeSegment(raw[i]));
    if (request.path == "/user" && request.method == "GET")
        return withRateLimit(CannedReply::json(200, user()), true);
    if (segments.size() >= 2 && segments[0] == QLatin1String("repositories")) {
        Repo* byId = repoById(segments[1].toLongLong());
        if (!byId)
            return withRateLimit(github_test_server::notFound(), true);
        if (segments.size() == 2 && request.method == "GET")
            return withRateLimit(CannedReply::json(200, repoJson(*byId)), true);
        segments = QList<QString>{QStringLiteral("repos"), byId->owner, byId->name} + segments.mid(2);
    }
    if (segments.size() < 3 || segments[0] != QLatin1String("repos"))
        return withRateLimit(github_test_server::notFound(), true);
    if (const auto moved = m_movedRepos.constFind((segments[1] + '/' + segments[2]).toLower());
        moved != m_movedRepos.cend() && !repo(segments[1], segments[2])) {
        QByteArray location = url().toEncoded() + "/repositories/" + QByteArray::number(*moved);
        for (const QByteArray& part : raw.mid(4))
            location += '/' + part;
        if (!request.query.isEmpty())
            location += '?' + request.query;
        CannedReply redirect = CannedReply::json(
            request.method == "GET" ? 301 : 307,
            QJsonObject{{"message", "Moved Permanently"}, {"url", QString::fromUtf8(location)}});
        redirect.headers.append(qMakePair(QByteArray("Location"), location));
        return withRateLimit(redirect, true);
    }

    if (m_rateRemaining <= 0)
        return withRateLimit(
            CannedReply::json(
                403, QJsonObject{{"message", "API rate limit exceeded for user ID 1."},
                                 {"documentation_url",
                                  github_test_server::kDocs + "/overview/rate-limits-for-the-rest-api"}}),
            false);

    CannedReply reply = handleRest(request, segments);
    if (request.method == "GET" && reply.status == 200) {
        const QByteArray etag =
            "W/\"" + QCryptographicHash::hash(reply.body, QCryptographicHash::Sha1).toHex() + '"';
        reply.headers.append(qMakePair(QByteArray("ETag"), QByteArray(etag)));
        if (request.header("If-None-Match") == etag) {
            CannedReply unchanged = CannedReply::empty(304);
            unchanged.headers.append(qMakePair(QByteArray("ETag"), QByteArray(etag)));
            return withRateLimit(unchanged, false);
        }
    }
    return withRateLimit(reply, true);
}

CannedReply GitHubTestServer::withRateLimit(CannedReply reply, bool counted) {
    if (counted && m_rateRemaining > 0)
        --m_rateRemaining;
    reply.headers.append(qMakePair(QByteArray("X-RateLimit-Limit"), QByteArray("5000")));
    reply.headers.append(
        qMakePair(QByteArray("X-RateLimit-Remaining"), QByteArray(QByteArray::number(m_rateRemaining))));
    reply.headers.append(qMakePair(QByteArray("X-RateLimit-Reset"), QByteArray("1798761600")));
    reply.headers.append(
        qMakePair(QByteArray("X-RateLimit-Used"), QByteArray(QByteArray::number(5000 - m_rateRemaining))));
    reply.headers.append(qMakePair(QByteArray("X-RateLimit-Resource"), QByteArray("core")));
    reply.headers.append(qMakePair(QByteArray("X-GitHub-Media-Type"), QByteArray("github.v3; format=json")));
    return reply;
}

CannedReply GitHubTestServer::handleRest(const RecordedRequest& request, const QList<QString>& segments) {
    Repo* r = repo(segments[1], segments[2]);
    if (!r)
        return github_test_server::notFound();
    const QString resource = segments.size() > 3 ? segments[3] : QString();
    const QByteArray& method = request.method;
    const QUrlQuery query = request.queryItems();
    const int perPage =
        std::clamp(query.hasQueryItem("per_page") ? query.queryItemValue("per_page").toInt() : 30, 1, 100);
    const auto page = [&](QList<QJsonObject> items) {
        QJsonArray array;
        for (const QJsonObject& item : items.mid(0, perPage))
            array.append(item);
        return CannedReply::json(200, array);
    };
    const QJsonObject body = request.json();

    if (resource == QLatin1String("issues")) {
        if (segments.size() == 4 && method == "GET") {
            const QString state =
                query.hasQueryItem("state") ? query.queryItemValue("state") : QStringLiteral("open");
            QList<QJsonObject> items;
            for (const QJsonObject& issue : r->issues)
                if (state == QLatin1String("all") || issue["state"].toString() == state)
                    items.append(issue);
            if (query.queryItemValue("sort") == QLatin1String("updated"))
                std::stable_sort(items.begin(), items.end(), [](const QJsonObject& a, const QJsonObject& b) {
                    return a["updated_at"].toString() > b["updated_at"].toString();
                });
            else
                std::reverse(items.begin(), items.end());
            return page(items);
        }
        if (segments.size() == 4 && method == "POST") {
            if (!body["title"].isString() || body["title"].toString().isEmpty())
                return github_test_server::validationFailed(
                    {QJsonObject{{"resource", "Issue"}, {"code", "missing_field"}, {"field", "title"}}});
            QJsonArray labels;
            for (const QJsonValue& name : body["labels"].toArray()) {
                QJsonObject label = findLabel(*r, name.toString());
                if (label.isEmpty())
                    label = addLabel(r->owner + '/' + r->name, name.toString());
                labels.append(label);
            }
            QJsonValue milestone = QJsonValue::Null;
            if (body.contains("milestone")) {
                for (const QJsonObject& m : r->milestones)
                    if (m["number"] == body["milestone"])
                        milestone = m;
                if (milestone.isNull())
                    return github_test_server::validationFailed({QJsonObject{{"value", body["milestone"]},
                                                                             {"resource", "Issue"},
                                                                             {"field", "milestone"},
                                                                             {"code", "invalid"}}});
            }
            const QJsonObject issue =
                issueJson(*r, body["title"].toString(),
                          body.contains("body") ? body["body"] : QJsonValue::Null, labels, milestone);
            r->issues.append(issue);
            return CannedReply::json(201, issue);
        }
        if (segments.size() == 5 && method == "PATCH") {
            const qint64 number = segments[4].toLongLong();
            for (QJsonObject& issue : r->issues) {
                if (issue["number"].toInteger() != number)
                    continue;
                if (body.contains("milestone") && !body["milestone"].isNull() &&
                    std::none_of(r->milestones.begin(), r->milestones.end(),
                                 [&](const QJsonObject& m) { return m["number"] == body["milestone"]; }))
                    return github_test_server::validationFailed({QJsonObject{{"value", body["milestone"]},
                                                                             {"resource", "Issue"},
                                                                             {"field", "milestone"},
                                                                             {"code", "invalid"}}});
                if (body.contains("title"))
                    issue["title"] = body["title"];
                if (body.contains("body"))
                    issue["body"] = body["body"];
                if (body.contains("state")) {
                    const QString state = body["state"].toString();
                    if (state != QLatin1String("open") && state != QLatin1String("closed"))
                        return github_test_server::validationFailed({QJsonObject{{"value", state},
                                                                                 {"resource", "Issue"},
                                                                                 {"field", "state"},
                                                                                 {"code", "invalid"}}});
                    issue["state"] = state;
                    issue["closed_at"] =
                        state == QLatin1String("closed") ? QJsonValue(stamp()) : QJsonValue::Null;
                    issue["state_reason"] =
                        state == QLatin1String("closed") ? QJsonValue("completed") : QJsonValue("reopened");
                }
                if (body.contains("labels")) {
                    QJsonArray labels;
                    for (const QJsonValue& name : body["labels"].toArray()) {
                        QJsonObject label = findLabel(*r, name.toString());
                        if (label.isEmpty())
                            label = addLabel(r->owner + '/' + r->name, name.toString());
                        labels.append(label);
                    }
                    issue["labels"] = labels;
                }
                if (body.contains("milestone")) {
                    QJsonValue milestone = QJsonValue::Null;
                    for (const QJsonObject& m : r->milestones)
                        if (!body["milestone"].isNull() && m["number"] == body["milestone"])
                            milestone = m;
                    issue["milestone"] = milestone;
                }
                issue["updated_at"] = stamp();
                return CannedReply::json(200, issue);
            }
            return github_test_server::notFound();
        }
    }
    if (resource == QLatin1String("pulls")) {
        if (segments.size() == 4 && method == "GET") {
            QList<QJsonObject> items;
            for (const QJsonObject& pr : r->pulls)
                if (pr["state"].toString() ==
                    (query.hasQueryItem("state") ? query.queryItemValue("state") : "open"))
                    items.append(pr);
            std::reverse(items.begin(), items.end());
            return page(items);
        }
        if (segments.size() == 4 && method == "POST") {
            const QString head = body["head"].toString();
            const QString base = body["base"].toString();
            if (head == base)
                return github_test_server::validationFailed(
                    {QJsonObject{{"resource", "PullRequest"},
                                 {"code", "custom"},
                                 {"message", "No commits between " + base + " and " + head}}});
            for (const QJsonObject& pr : r->pulls)
                if (pr["head"].toObject()["ref"].toString() == head && pr["state"] == "open")
                    return github_test_server::validationFailed({QJsonObject{
                        {"resource", "PullRequest"},
                        {"code", "custom"},
                        {"message", "A pull request already exists for " + r->owner + ":" + head + "."}}});
            if (!r->branches.contains(head))
                return github_test_server::validationFailed(
                    {QJsonObject{{"resource", "PullRequest"}, {"field", "head"}, {"code", "invalid"}}});
            QJsonObject pr = addPullRequest(r->owner + '/' + r->name, body["title"].toString(), head, base);
            pr["body"] = body["body"];
            r->pulls.last() = pr;
            return CannedReply::json(201, pr);
        }
    }
    if (resource == QLatin1String("milestones")) {
        if (segments.size() == 4 && method == "GET") {
            QList<QJsonObject> items;
            for (const QJsonObject& m : r->milestones)
                if (m["state"] == "open")
                    items.append(m);
            return page(items);
        }
        if (segments.size() == 4 && method == "POST") {
            if (!body["title"].isString())
                return github_test_server::validationFailed(
                    {QJsonObject{{"resource", "Milestone"}, {"code", "missing_field"}, {"field", "title"}}});
            for (const QJsonObject& m : r->milestones)
                if (m["title"] == body["title"])
                    return github_test_server::validationFailed({QJsonObject{
                        {"resource", "Milestone"}, {"code", "already_exists"}, {"field", "title"}}});
            QJsonObject m = addMilestone(r->owner + '/' + r->name, body["title"].toString());
            m["description"] = body.contains("description") ? body["description"] : QJsonValue::Null;
            r->milestones.last() = m;
            return CannedReply::json(201, m);
        }
        if (segments.size() == 5) {
            const qint64 number = segments[4].toLongLong();
            for (qsizetype i = 0; i < r->milestones.size(); ++i) {
                QJsonObject& m = r->milestones[i];
                if (m["number"].toInteger() != number)
                    continue;
                if (method == "DELETE") {
                    r->milestones.removeAt(i);
                    // Its issues keep going without a milestone.
                    for (QJsonObject& issue : r->issues)
                        if (issue["milestone"].toObject()["number"].toInteger() == number)
                            issue["milestone"] = QJsonValue::Null;
                    return CannedReply::empty(204);
                }
                if (method == "PATCH") {
                    if (body.contains("title"))
                        m["title"] = body["title"];
                    if (body.contains("description"))
                        m["description"] = body["description"];
                    m["updated_at"] = stamp();
                    return CannedReply::json(200, m);
                }
            }
            return github_test_server::notFound();
        }
    }
    if (resource == QLatin1String("labels")) {
        if (segments.size() == 4 && method == "GET")
            return page(r->labels);
        if (segments.size() == 4 && method == "POST") {
            const QString name = body["name"].toString();
            if (!findLabel(*r, name).isEmpty())
                return github_test_server::validationFailed(
                    {QJsonObject{{"resource", "Label"}, {"code", "already_exists"}, {"field", "name"}}});
            QJsonObject label =
                labelJson(*r, name, body["color"].toString(),
                          body.contains("description") ? body["description"] : QJsonValue::Null);
            r->labels.append(label);
            return CannedReply::json(201, label);
        }
        if (segments.size() == 5) {
            // GitHub matches label names without regard to case.
            for (qsizetype i = 0; i < r->labels.size(); ++i) {
                QJsonObject& label = r->labels[i];
                if (label["name"].toString().compare(segments[4], Qt::CaseInsensitive) != 0)
                    continue;
                if (method == "DELETE") {
                    const QJsonValue id = label["id"];
                    r->labels.removeAt(i);
                    // The label leaves every issue that carried it.
                    for (QJsonObject& issue : r->issues) {
                        QJsonArray kept;
                        for (const QJsonValue& carried : issue["labels"].toArray())
                            if (carried.toObject()["id"] != id)
                                kept.append(carried);
                        issue["labels"] = kept;
                    }
                    return CannedReply::empty(204);
                }
                if (method == "PATCH") {
                    const QString newName =
                        body.contains("new_name") ? body["new_name"].toString() : label["name"].toString();
                    const QJsonObject clash = findLabel(*r, newName);
                    if (!clash.isEmpty() && clash["id"] != label["id"])
                        return github_test_server::validationFailed({QJsonObject{
                            {"resource", "Label"}, {"code", "already_exists"}, {"field", "name"}}});
                    const QJsonObject updated = labelJson(
                        *r, newName,
                        body.contains("color") ? body["color"].toString() : label["color"].toString(),
                        body.contains("description") ? body["description"] : label["description"]);
                    QJsonObject kept = updated;
                    kept["id"] = label["id"];
                    kept["node_id"] = label["node_id"];
                    label = kept;
                    // Issues show the label as it is now.
                    for (QJsonObject& issue : r->issues) {
                        QJsonArray labels = issue["labels"].toArray();
                        for (qsizetype j = 0; j < labels.size(); ++j)
                            if (labels[j].toObject()["id"] == kept["id"])
                                labels[j] = kept;
                        issue["labels"] = labels;
                    }
                    return CannedReply::json(200, label);
                }
            }
            return github_test_server::notFound();
        }
    }
    if (resource == QLatin1String("commits") && segments.size() >= 5 && method == "GET") {
        const QString ref = QStringList(segments.mid(4)).join('/');
        QString sha = r->branches.value(ref);
        if (sha.isEmpty() && std::find(r->branches.cbegin(), r->branches.cend(), ref) != r->branches.cend())
            sha = ref;
        if (sha.isEmpty())
            return CannedReply::json(422,
                                     QJsonObject{{"message", "No commit found for SHA: " + ref},
                                                 {"documentation_url", github_test_server::kDocs +
                                                                           "/commits/commits#get-a-commit"}});
        const QString apiUrl = url().toString() + "/repos/" + r->owner + '/' + r->name;
        const QJsonObject person{
            {"name", "Octo Cat"}, {"email", "octocat@example.com"}, {"date", "2026-01-01T00:00:00Z"}};
        return CannedReply::json(
            200, QJsonObject{
                     {"sha", sha},
                     {"node_id", github_test_server::nodeId("C_kwDO", sha.left(6).toLongLong(nullptr, 16))},
                     {"commit", QJsonObject{{"author", person},
                                            {"committer", person},
                                            {"message", "Initial commit"},
                                            {"tree", QJsonObject{{"sha", QString(40, 'a')}}},
                                            {"comment_count", 0}}},
                     {"url", apiUrl + "/commits/" + sha},
                     {"html_url", "https://github.com/" + r->owner + '/' + r->name + "/commit/" + sha},
                     {"author", user()},
                     {"committer", user()},
                     {"parents", QJsonArray()},
                     {"files", QJsonArray()}});
    }
    return github_test_server::notFound();
}

CannedReply GitHubTestServer::handleGraphql(const RecordedRequest& request) {
    const QJsonObject body = request.json();
    const QJsonObject input = body["variables"].toObject()["input"].toObject();
    if (!body["query"].toString().contains(QLatin1String("createLinkedBranch")))
        return CannedReply::json(
            200, QJsonObject{{"errors", QJsonArray{QJsonObject{{"message", "Unknown query"}}}}});
    const QString issueId = input["issueId"].toString();
    for (Repo& r : m_repos) {
        for (const QJsonObject& issue : r.issues) {
            if (issue["node_id"].toString() != issueId)
                continue;
            const QString name = input["name"].toString();
            if (r.branches.contains(name))
                return CannedReply::json(
                    200,
                    QJsonObject{{"data", QJsonObject{{"createLinkedBranch", QJsonValue::Null}}},
                                {"errors", QJsonArray{QJsonObject{
                                               {"type", "UNPROCESSABLE"},
                                               {"path", QJsonArray{"createLinkedBranch"}},
                                               {"message", "Name already exists on this repository"}}}}});
            r.branches.insert(name, input["oid"].toString());
            return CannedReply::json(
                200, QJsonObject{
                         {"data",
                          QJsonObject{{"createLinkedBranch",
                                       QJsonObject{{"linkedBranch",
                                                    QJsonObject{{"ref", QJsonObject{{"name", name}}}}}}}}}});
        }
    }
    return CannedReply::json(
        200, QJsonObject{{"data", QJsonObject{{"createLinkedBranch", QJsonValue::Null}}},
                         {"errors", QJsonArray{QJsonObject{
                                        {"type", "NOT_FOUND"},
                                        {"path", QJsonArray{"createLinkedBranch"}},
                                        {"locations", QJsonArray{QJsonObject{{"line", 2}, {"column", 3}}}},
                                        {"message", "Could not resolve to a node with the global id of '" +
                                                        issueId + "'."}}}}});
}

CannedReply GitHubTestServer::handleTokenExchange(const RecordedRequest& request) {
    const QUrlQuery form = request.form();
    if (form.queryItemValue("client_id") != m_clientId ||
        form.queryItemValue("client_secret") != m_clientSecret)
        return CannedReply::json(
            200,
            QJsonObject{{"error", "incorrect_client_credentials"},
                        {"error_description", "The client_id and/or client_secret passed are incorrect."}});
    const QString code = form.queryItemValue("code", QUrl::FullyDecoded);
    if (!m_codes.contains(code))
        return CannedReply::json(
            200, QJsonObject{{"error", "bad_verification_code"},
                             {"error_description", "The code passed is incorrect or expired."}});
    const QString token = m_codes.take(code);
    m_tokens.append(token);
    return CannedReply::json(
        200, QJsonObject{{"access_token", token}, {"token_type", "bearer"}, {"scope", "repo,read:user"}});
}

// ---- data --------------------------------------------------------------------------------------

GitHubTestServer::Repo* GitHubTestServer::repo(const QString& owner, const QString& name) {
    auto it = m_repos.find((owner + '/' + name).toLower());
    return it == m_repos.end() ? nullptr : &it.value();
}

const GitHubTestServer::Repo* GitHubTestServer::repo(const QString& fullName) const {
    auto it = m_repos.constFind(fullName.toLower());
    return it == m_repos.cend() ? nullptr : &it.value();
}

GitHubTestServer::Repo* GitHubTestServer::repoById(qint64 id) {
    for (Repo& r : m_repos)
        if (r.id == id)
            return &r;
    return nullptr;
}

void GitHubTestServer::renameRepository(const QString& from, const QString& to) {
    Repo r = m_repos.take(from.toLower());
    r.owner = to.section('/', 0, 0);
    r.name = to.section('/', 1);
    m_movedRepos.insert(from.toLower(), r.id);
    m_repos.insert(to.toLower(), r);
}

void GitHubTestServer::addRepository(const QString& fullName) {
    Repo r;
    r.owner = fullName.section('/', 0, 0);
    r.name = fullName.section('/', 1);
    r.id = ++m_nextId;
    r.branches.insert(QStringLiteral("main"),
                      QString(QCryptographicHash::hash(fullName.toUtf8(), QCryptographicHash::Sha1).toHex()));
    m_repos.insert(fullName.toLower(), r);
}

QString GitHubTestServer::stamp() {
    QDateTime at = QDateTime::fromSecsSinceEpoch(1767225600 + (++m_clock) * 60, Qt::UTC);
    if (m_wallClock)
        at = std::max(QDateTime::currentDateTimeUtc(), m_lastStamp);
    m_lastStamp = at;
    return at.toString(Qt::ISODate);
}

QJsonObject GitHubTestServer::user() const {
    return QJsonObject{{"login", "octocat"},
                       {"id", 1},
                       {"node_id", "MDQ6VXNlcjE="},
                       {"avatar_url", "https://avatars.githubusercontent.com/u/1?v=4"},
                       {"url", url().toString() + "/users/octocat"},
                       {"html_url", "https://github.com/octocat"},
                       {"type", "User"},
                       {"site_admin", false}};
}

QJsonObject GitHubTestServer::repoJson(const Repo& r) const {
    return QJsonObject{{"id", r.id},
                       {"node_id", github_test_server::nodeId("R_kgDO", r.id)},
                       {"name", r.name},
                       {"full_name", r.owner + '/' + r.name},
                       {"private", false},
                       {"owner", user()},
                       {"html_url", "https://github.com/" + r.owner + '/' + r.name},
                       {"url", url().toString() + "/repos/" + r.owner + '/' + r.name},
                       {"default_branch", "main"}};
}

QJsonObject GitHubTestServer::labelJson(const Repo& r, const QString& name, const QString& color,
                                        const QJsonValue& description) {
    const qint64 id = ++m_nextId;
    return QJsonObject{{"id", id},
                       {"node_id", github_test_server::nodeId("LA_kwDO", id)},
                       {"url", url().toString() + "/repos/" + r.owner + '/' + r.name + "/labels/" +
                                   QString::fromUtf8(QUrl::toPercentEncoding(name))},
                       {"name", name},
                       {"color", color},
                       {"default", false},
                       {"description", description}};
}

QJsonObject GitHubTestServer::findLabel(const Repo& r, const QString& name) const {
    for (const QJsonObject& label : r.labels)
        if (label["name"].toString().compare(name, Qt::CaseInsensitive) == 0)
            return label;
    return {};
}

QJsonObject GitHubTestServer::issueJson(Repo& r, const QString& title, const QJsonValue& body,
                                        const QJsonArray& labels, const QJsonValue& milestone) {
    const qint64 number = r.nextNumber++;
    const qint64 id = ++m_nextId;
    const QString api = url().toString() + "/repos/" + r.owner + '/' + r.name;
    const QString created = stamp();
    return QJsonObject{
        {"url", api + "/issues/" + QString::number(number)},
        {"repository_url", api},
        {"labels_url", api + "/issues/" + QString::number(number) + "/labels{/name}"},
        {"comments_url", api + "/issues/" + QString::number(number) + "/comments"},
        {"events_url", api + "/issues/" + QString::number(number) + "/events"},
        {"html_url", "https://github.com/" + r.owner + '/' + r.name + "/issues/" + QString::number(number)},
        {"id", id},
        {"node_id", github_test_server::nodeId("I_kwDO", id)},
        {"number", number},
        {"title", title},
        {"user", user()},
        {"labels", labels},
        {"state", "open"},
        {"locked", false},
        {"assignee", QJsonValue::Null},
        {"assignees", QJsonArray()},
        {"milestone", milestone},
        {"comments", 0},
        {"created_at", created},
        {"updated_at", created},
        {"closed_at", QJsonValue::Null},
        {"author_association", "OWNER"},
        {"active_lock_reason", QJsonValue::Null},
        {"body", body},
        {"state_reason", QJsonValue::Null},
        {"performed_via_github_app", QJsonValue::Null}};
}

QJsonObject GitHubTestServer::addIssue(const QString& fullName, const QString& title, const QString& state,
                                       const QStringList& labelNames) {
    if (!m_repos.contains(fullName.toLower()))
        addRepository(fullName);
    Repo& r = m_repos[fullName.toLower()];
    QJsonArray labels;
    for (const QString& name : labelNames) {
        QJsonObject label = findLabel(r, name);
        if (label.isEmpty())
            label = addLabel(fullName, name);
        labels.append(label);
    }
    QJsonObject issue = issueJson(r, title, QStringLiteral("Body of ") + title, labels, QJsonValue::Null);
    if (state == QLatin1String("closed")) {
        issue["state"] = state;
        issue["closed_at"] = stamp();
        issue["updated_at"] = issue["closed_at"];
        issue["state_reason"] = "completed";
    }
    r.issues.append(issue);
    return issue;
}

QJsonObject GitHubTestServer::addPullRequest(const QString& fullName, const QString& title,
                                             const QString& head, const QString& base) {
    if (!m_repos.contains(fullName.toLower()))
        addRepository(fullName);
    Repo& r = m_repos[fullName.toLower()];
    if (!r.branches.contains(head))
        r.branches.insert(head,
                          QString(QCryptographicHash::hash(head.toUtf8(), QCryptographicHash::Sha1).toHex()));
    QJsonObject asIssue = issueJson(r, title, QJsonValue::Null, {}, QJsonValue::Null);
    const qint64 number = asIssue["number"].toInteger();
    const QString api = url().toString() + "/repos/" + r.owner + '/' + r.name;
    const QString html = "https://github.com/" + r.owner + '/' + r.name + "/pull/" + QString::number(number);
    asIssue["html_url"] = html;
    asIssue["draft"] = false;
    asIssue["pull_request"] = QJsonObject{{"url", api + "/pulls/" + QString::number(number)},
                                          {"html_url", html},
                                          {"diff_url", html + ".diff"},
                                          {"patch_url", html + ".patch"},
                                          {"merged_at", QJsonValue::Null}};
    r.issues.append(asIssue);
    const auto branchRef = [&](const QString& ref) {
        return QJsonObject{{"label", r.owner + ':' + ref},
                           {"ref", ref},
                           {"sha", r.branches.value(ref, QString(40, '0'))},
                           {"user", user()},
                           {"repo", repoJson(r)}};
    };
    const qint64 id = ++m_nextId;
    QJsonObject pr{{"url", api + "/pulls/" + QString::number(number)},
                   {"id", id},
                   {"node_id", github_test_server::nodeId("PR_kwDO", id)},
                   {"html_url", html},
                   {"diff_url", html + ".diff"},
                   {"patch_url", html + ".patch"},
                   {"issue_url", api + "/issues/" + QString::number(number)},
                   {"number", number},
                   {"state", "open"},
                   {"locked", false},
                   {"title", title},
                   {"user", user()},
                   {"body", QJsonValue::Null},
                   {"created_at", asIssue["created_at"]},
                   {"updated_at", asIssue["updated_at"]},
                   {"closed_at", QJsonValue::Null},
                   {"merged_at", QJsonValue::Null},
                   {"merge_commit_sha", QJsonValue::Null},
                   {"assignee", QJsonValue::Null},
                   {"assignees", QJsonArray()},
                   {"requested_reviewers", QJsonArray()},
                   {"labels", QJsonArray()},
                   {"milestone", QJsonValue::Null},
                   {"draft", false},
                   {"merged", false},
                   {"head", branchRef(head)},
                   {"base", branchRef(base)},
                   {"author_association", "OWNER"},
                   {"auto_merge", QJsonValue::Null},
                   {"active_lock_reason", QJsonValue::Null}};
    r.pulls.append(pr);
    return pr;
}

QJsonObject GitHubTestServer::addMilestone(const QString& fullName, const QString& title) {
    if (!m_repos.contains(fullName.toLower()))
        addRepository(fullName);
    Repo& r = m_repos[fullName.toLower()];
    const qint64 number = r.nextMilestone++;
    const qint64 id = ++m_nextId;
    const QString api = url().toString() + "/repos/" + r.owner + '/' + r.name;
    const QString created = stamp();
    QJsonObject m{{"url", api + "/milestones/" + QString::number(number)},
                  {"html_url",
                   "https://github.com/" + r.owner + '/' + r.name + "/milestone/" + QString::number(number)},
                  {"labels_url", api + "/milestones/" + QString::number(number) + "/labels"},
                  {"id", id},
                  {"node_id", github_test_server::nodeId("MI_kwDO", id)},
                  {"number", number},
                  {"title", title},
                  {"description", QJsonValue::Null},
                  {"creator", user()},
                  {"open_issues", 0},
                  {"closed_issues", 0},
                  {"state", "open"},
                  {"created_at", created},
                  {"updated_at", created},
                  {"due_on", QJsonValue::Null},
                  {"closed_at", QJsonValue::Null}};
    r.milestones.append(m);
    return m;
}

QJsonObject GitHubTestServer::addLabel(const QString& fullName, const QString& name, const QString& color) {
    if (!m_repos.contains(fullName.toLower()))
        addRepository(fullName);
    Repo& r = m_repos[fullName.toLower()];
    const QJsonObject label = labelJson(r, name, color, QJsonValue::Null);
    r.labels.append(label);
    return label;
}

void GitHubTestServer::setBranch(const QString& fullName, const QString& ref, const QString& sha) {
    if (!m_repos.contains(fullName.toLower()))
        addRepository(fullName);
    m_repos[fullName.toLower()].branches.insert(ref, sha);
}

QString GitHubTestServer::branchSha(const QString& fullName, const QString& ref) const {
    const Repo* r = repo(fullName);
    return r ? r->branches.value(ref) : QString();
}

QJsonArray GitHubTestServer::issues(const QString& fullName) const {
    const Repo* r = repo(fullName);
    return r ? github_test_server::newestFirst(r->issues) : QJsonArray();
}

QJsonArray GitHubTestServer::pulls(const QString& fullName) const {
    const Repo* r = repo(fullName);
    return r ? github_test_server::newestFirst(r->pulls) : QJsonArray();
}

QJsonArray GitHubTestServer::milestones(const QString& fullName) const {
    QJsonArray array;
    if (const Repo* r = repo(fullName))
        for (const QJsonObject& m : r->milestones)
            array.append(m);
    return array;
}

QJsonArray GitHubTestServer::labels(const QString& fullName) const {
    QJsonArray array;
    if (const Repo* r = repo(fullName))
        for (const QJsonObject& l : r->labels)
            array.append(l);
    return array;
}

} // namespace quorvel::test
