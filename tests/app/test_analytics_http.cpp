#include "app/AnalyticsHttpTransport.h"
#include "support/TestMain.h"
#include "system/AnalyticsStartup.h"
#include "system/KeychainStore.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>
#include <QtTest>

namespace analytics_http_test {

using namespace quorvel;

// A loopback HTTP endpoint that keeps the first request it receives and answers 204.
class SignalEndpoint : public QObject {
public:
    SignalEndpoint() {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                m_received += socket->readAll();
                const qsizetype headerEnd = m_received.indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                const QByteArray head = m_received.left(headerEnd).toLower();
                const qsizetype at = head.indexOf("content-length:");
                const qsizetype length =
                    at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                if (m_received.size() < headerEnd + 4 + length)
                    return;
                request = m_received.left(headerEnd);
                body = m_received.mid(headerEnd + 4, length);
                socket->write("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
        });
    }
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/v1/signals").arg(m_server.serverPort()));
    }

    QByteArray request;
    QByteArray body;

private:
    QTcpServer m_server;
    QByteArray m_received;
};

class AnalyticsHttpTest : public QObject {
    Q_OBJECT

private slots:
    void launchSignalIsPostedAsJson() {
        SignalEndpoint endpoint;
        QNetworkAccessManager network;
        AnalyticsClient client(endpoint.url());
        client.setTransport(analyticsHttpTransport(&network));

        // An item of this run's own: other test programs use the same keyring at the same time.
        const QString item =
            QStringLiteral("test-device-id-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QCoro::waitFor(
            configureAnalytics(&client, QStringLiteral("0F6A2C1E-9B7D-4E3A-8C21-5D4B3A2F1E0D"), item));
        QTRY_VERIFY(!endpoint.body.isEmpty());

        QVERIFY2(endpoint.request.startsWith("POST /v1/signals HTTP/1.1"), endpoint.request.constData());
        QVERIFY(endpoint.request.toLower().contains("content-type: application/json"));
        const QJsonObject signal = QJsonDocument::fromJson(endpoint.body).object();
        QCOMPARE(signal.value("signal").toString(), QStringLiteral("App.Launched"));
        const std::optional<QString> deviceId = QCoro::waitFor(KeychainStore::load(item));
        QVERIFY(deviceId);
        QCOMPARE(signal.value("user").toString(), *deviceId);
    }
};

QUORVEL_TEST_GUILESS_MAIN(AnalyticsHttpTest)

} // namespace analytics_http_test

#include "test_analytics_http.moc"
