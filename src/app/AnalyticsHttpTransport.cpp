#include "app/AnalyticsHttpTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace quorvel {

AnalyticsClient::Transport analyticsHttpTransport(QNetworkAccessManager* network) {
    QPointer<QNetworkAccessManager> guard(network);
    return [guard](const QUrl& endpoint, const QByteArray& body) {
        if (!guard)
            return;
        QNetworkRequest request(endpoint);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setTransferTimeout(30000);
        QNetworkReply* reply = guard->post(request, body);
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    };
}

} // namespace quorvel
