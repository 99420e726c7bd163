#include "github/NetworkAccess.h"

#include "github/GitHubError.h"

#include <QNetworkAccessManager>
#include <QPointer>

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

QCoro::Task<HttpReply> sendHttpRequest(QNetworkRequest request, QByteArray verb, QByteArray body) {
    request.setTransferTimeout(kGitHubRequestTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkAccessManager* manager = sharedNetworkAccessManager();
    QPointer<QNetworkReply> reply = body.isNull() && verb != "POST" && verb != "PATCH"
                                        ? manager->sendCustomRequest(request, verb)
                                        : manager->sendCustomRequest(request, verb, body);
    co_await reply.data();
    // The manager goes away with the application; its replies go with it.
    if (!reply)
        throw NetworkError(QNetworkReply::OperationCanceledError,
                           QStringLiteral("The request was cancelled."));
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw NetworkError(reply->error(), reply->errorString());
    HttpReply result;
    result.status = status.toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    co_return result;
}

} // namespace quorvel
