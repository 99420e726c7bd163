#include "github/NetworkAccess.h"

#include "github/GitHubError.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

namespace quorvel {

bool HttpReply::hasHeader(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray HttpReply::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QCoro::Task<HttpReply> sendHttpRequest(QNetworkRequest request, QByteArray verb, QByteArray body,
                                       int timeoutMs) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkAccessManager* manager = sharedNetworkAccessManager();
    QPointer<QNetworkReply> reply = body.isNull() && verb != "POST" && verb != "PATCH"
                                        ? manager->sendCustomRequest(request, verb)
                                        : manager->sendCustomRequest(request, verb, body);
    // Our own watch instead of the request's transfer timeout, which ends the reply as "Operation
    // canceled", the same as an abort: this way a time-out is told apart and named.
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setInterval(timeoutMs);
    bool timedOut = false;
    QObject::connect(&quiet, &QTimer::timeout, reply.data(), [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.data(), &QNetworkReply::downloadProgress, &quiet, qOverload<>(&QTimer::start));
    QObject::connect(reply.data(), &QNetworkReply::uploadProgress, &quiet, qOverload<>(&QTimer::start));
    quiet.start();
    co_await reply.data();
    quiet.stop();
    // The manager goes away with the application; its replies go with it.
    if (!reply)
        throw NetworkError(QNetworkReply::OperationCanceledError,
                           QStringLiteral("The request was cancelled."));
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut && !status.isValid())
        throw NetworkError(QNetworkReply::TimeoutError,
                           QStringLiteral("The request timed out: GitHub did not answer within %1 seconds.")
                               .arg(timeoutMs / 1000.0));
    if (!status.isValid())
        throw NetworkError(reply->error(), reply->errorString());
    HttpReply result;
    result.status = status.toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    co_return result;
}

} // namespace quorvel
