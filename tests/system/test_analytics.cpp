#include "support/TestMain.h"
#include "system/AnalyticsClient.h"
#include "system/AnalyticsStartup.h"
#include "system/KeychainStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>
#include <QtTest>

#include <cstdio>

namespace analytics_test {

using namespace quorvel;

const QString kAppId = QStringLiteral("0F6A2C1E-9B7D-4E3A-8C21-5D4B3A2F1E0D");
const QUrl kEndpoint(QStringLiteral("http://127.0.0.1:9/signals"));
const QRegularExpression
    kUpperUuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));

// A client whose deliveries are kept for inspection.
struct RecordingClient {
    AnalyticsClient client{kEndpoint};
    QList<QJsonObject> sent;
    RecordingClient() {
        client.setTransport([this](const QUrl& endpoint, const QByteArray& body) {
            QCOMPARE(endpoint, kEndpoint);
            sent.append(QJsonDocument::fromJson(body).object());
        });
    }
};

// Each run keeps its identifier under an item of its own, so that test programs running at the
// same time on the same keyring never meet; the child gets the name through its environment.
QString deviceIdItem() {
    static const QString item =
        qEnvironmentVariableIsSet("QUORVEL_ANALYTICS_CHILD")
            ? qEnvironmentVariable("QUORVEL_ANALYTICS_CHILD")
            : QStringLiteral("test-device-id-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    return item;
}

std::optional<QString> storedDeviceId() {
    return QCoro::waitFor(KeychainStore::load(deviceIdItem()));
}

// The child run by refusedKeychainGivesANewIdentifierEachLaunch: no secret store there.
int analyticsChildMain(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    RecordingClient recording;
    QCoro::waitFor(configureAnalytics(&recording.client, kAppId, deviceIdItem()));
    std::printf("%s\n", recording.sent.isEmpty()
                            ? "nothing sent"
                            : qPrintable(recording.sent.first().value("user").toString()));
    return 0;
}

class AnalyticsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QCoro::waitFor(KeychainStore::remove(deviceIdItem())); }

    void firstLaunchMakesTheDeviceIdentifierAndLaterLaunchesReuseIt() {
        QCOMPARE(storedDeviceId(), std::nullopt);

        RecordingClient first;
        QCoro::waitFor(configureAnalytics(&first.client, kAppId, deviceIdItem()));
        const std::optional<QString> made = storedDeviceId();
        QVERIFY(made);
        QVERIFY2(kUpperUuid.match(*made).hasMatch(), qPrintable(*made));
        QCOMPARE(first.sent.size(), 1);
        QCOMPARE(first.sent[0].value("signal").toString(), QStringLiteral("App.Launched"));
        QCOMPARE(first.sent[0].value("appId").toString(), kAppId);
        QCOMPARE(first.sent[0].value("user").toString(), *made);
        QCOMPARE(first.sent[0].value("parameters").toObject(), QJsonObject());

        RecordingClient second;
        QCoro::waitFor(configureAnalytics(&second.client, kAppId, deviceIdItem()));
        QCOMPARE(second.sent.size(), 1);
        QCOMPARE(second.sent[0].value("user").toString(), *made);
        QCOMPARE(storedDeviceId(), made);

        // Later signals go out under the same user, with their parameters.
        second.client.send(AnalyticsSignal::boardOpened, {{QStringLiteral("mode"), QStringLiteral("plan")}});
        QCOMPARE(second.sent.size(), 2);
        QCOMPARE(second.sent[1].value("signal").toString(), QStringLiteral("QuorvelBoard.Opened"));
        QCOMPARE(second.sent[1].value("user").toString(), *made);
        QCOMPARE(second.sent[1].value("parameters").toObject().value("mode").toString(),
                 QStringLiteral("plan"));
    }

    void nothingIsSentWithoutEndpointOrValidAppIdButTheIdentifierIsKept_data() {
        QTest::addColumn<QUrl>("endpoint");
        QTest::addColumn<QString>("appId");
        QTest::newRow("no endpoint") << QUrl() << kAppId;
        QTest::newRow("endpoint that is not a web address")
            << QUrl(QStringLiteral("file:///tmp/x")) << kAppId;
        QTest::newRow("empty app id") << kEndpoint << QString();
        QTest::newRow("app id that is not a UUID")
            << kEndpoint << QStringLiteral("not-a-uuid-but-thirty-six-chars-long");
    }

    void nothingIsSentWithoutEndpointOrValidAppIdButTheIdentifierIsKept() {
        QFETCH(QUrl, endpoint);
        QFETCH(QString, appId);
        AnalyticsClient client(endpoint);
        int deliveries = 0;
        client.setTransport([&](const QUrl&, const QByteArray&) { ++deliveries; });
        QCoro::waitFor(configureAnalytics(&client, appId, deviceIdItem()));
        client.send(QStringLiteral("Settings.Opened"));
        QCOMPARE(deliveries, 0);
        const std::optional<QString> made = storedDeviceId();
        QVERIFY(made);
        QCOMPARE(client.defaultUser(), *made);
    }

    void refusedKeychainGivesANewIdentifierEachLaunch() {
        QStringList users;
        for (int launch = 0; launch < 2; ++launch) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QUORVEL_ANALYTICS_CHILD"), deviceIdItem());
            environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                               QStringLiteral("unix:path=/nonexistent/bus"));
            child.setProcessEnvironment(environment);
            const quorvel::test::TestCommand command = quorvel::test::thisTest();
            child.start(command.program, command.arguments);
            QVERIFY(child.waitForFinished(60000));
            const QString user = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
            QVERIFY2(kUpperUuid.match(user).hasMatch(), qPrintable(user));
            users.append(user);
        }
        QVERIFY(users[0] != users[1]);
        QCOMPARE(storedDeviceId(), std::nullopt);
    }
};

int analyticsMain(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("QUORVEL_ANALYTICS_CHILD"))
        return analyticsChildMain(argc, argv);
    QCoreApplication app(argc, argv);
    AnalyticsTest test;
    return QTest::qExec(&test, argc, argv);
}

QUORVEL_TEST_ENTRY(analyticsMain)

} // namespace analytics_test

#include "test_analytics.moc"
