#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>

#include <QCoro/QCoroTask>

#include "system/SharedNetwork.h"

namespace quorvel {

// Every request of the GitHub client and sign-in gives up after 60 seconds without data moving.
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
// reply; only a failure to get one (no network, refused, time-out) throws NetworkError. A request
// during which no data moved for `timeoutMs` fails with QNetworkReply::TimeoutError, saying so.
QCoro::Task<HttpReply> sendHttpRequest(QNetworkRequest request, QByteArray verb, QByteArray body,
                                       int timeoutMs = kGitHubRequestTimeoutMs);

} // namespace quorvel
