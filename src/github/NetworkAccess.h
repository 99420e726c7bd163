#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>

#include <QCoro/QCoroTask>

#include "system/SharedNetwork.h"

#include <chrono>

namespace quorvel {

// The limits every request of the GitHub client and sign-in runs under.
struct HttpLimits {
    // No byte moving either way for this long ends the request: a dead connection is told early.
    std::chrono::milliseconds silence{20000};
    // The whole request, however the bytes trickle in.
    std::chrono::milliseconds total{60000};
    // A reply body larger than this is refused unread (a page of 50 issues at GitHub's largest
    // bodies stays well under it).
    qint64 maxReplyBytes = 16 * 1024 * 1024;
};

// The limits sendHttpRequest() uses unless given others.
HttpLimits httpLimits();
void setHttpLimits(const HttpLimits& limits);

// What came back from one request that reached an HTTP server.
struct HttpReply {
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    bool hasHeader(const QByteArray& name) const;
    QByteArray header(const QByteArray& name) const;
};

// Sends one request through the shared client. Any HTTP status, errors included, comes back as a
// reply; only a failure to get a whole one throws NetworkError: no network or a refused connection
// (the error Qt reports), a time-out (QNetworkReply::TimeoutError: silence past `limits.silence`
// or the whole request past `limits.total`), a connection that broke before the reply was complete
// (QNetworkReply::RemoteHostClosedError), a reply larger than `limits.maxReplyBytes`
// (QNetworkReply::UnknownContentError). Each says so in its text.
QCoro::Task<HttpReply> sendHttpRequest(QNetworkRequest request, QByteArray verb, QByteArray body,
                                       HttpLimits limits);
// As above under httpLimits(). (An overload, not a default argument: GCC 12 mishandles
// temporaries inside the caller's co_await.)
QCoro::Task<HttpReply> sendHttpRequest(QNetworkRequest request, QByteArray verb, QByteArray body);

} // namespace quorvel
