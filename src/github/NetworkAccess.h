#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>

#include <QCoro/QCoroTask>

class QNetworkAccessManager;

namespace quorvel {

// The process's one HTTP client, created on first use on the main thread and owned by the
// application object. Redirects are not followed: a redirect is a status like any other, and a
// bearer token never travels to a host it was not meant for.
QNetworkAccessManager* sharedNetworkAccessManager();

// Every request of the GitHub client and sign-in gives up after 60 seconds.
inline constexpr int kGitHubRequestTimeoutMs = 60000;

// What came back from one request that reached an HTTP server.
struct HttpReply {
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    bool hasHeader(const QByteArray& name) const;
    QByteArray header(const QByteArray& name) const;
};

// Sends one request through the shared client. Any HTTP status, errors included, comes back as a
// reply; only a failure to get one (no network, refused, time-out) throws NetworkError.
QCoro::Task<HttpReply> sendHttpRequest(QNetworkRequest request, QByteArray verb, QByteArray body);

} // namespace quorvel
