// The first start on a desktop whose keyring has no default collection yet: reading the stored
// tokens and starting analytics ask the Secret Service nothing that makes a keyring or a prompt
// appear. What the service is asked is read from the bus itself (dbus-monitor). (With an unlocked
// keyring the identifier is kept: tests/system/test_analytics.)
#include "support/PrivateSessionBus.h"
#include "support/TestMain.h"
#include "system/AnalyticsClient.h"
#include "system/AnalyticsStartup.h"
#include "system/KeychainStore.h"
#include "system/SecretService.h"

#include <QProcess>
#include <QUuid>
#include <QtTest>

namespace keychain_first_start_test {

using namespace quorvel;

// Every call to the Secret Service and its prompts on the bus, as dbus-monitor prints them.
class SecretServiceCalls {
public:
    explicit SecretServiceCalls(const QByteArray& busAddress) {
        m_monitor.start(QStringLiteral("dbus-monitor"),
                        {QStringLiteral("--address"), QString::fromUtf8(busAddress),
                         QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Service'"),
                         QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Collection'"),
                         QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Prompt'")});
    }
    ~SecretServiceCalls() {
        m_monitor.kill();
        m_monitor.waitForFinished();
    }

    // Waits until a search for `marker` has been seen, so every call made before it is in.
    bool sync(const QString& marker) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            QCoro::waitFor(SecretService::searchUnlockedItems({{QStringLiteral("marker"), marker}}));
            m_monitor.waitForReadyRead(100);
            m_output += m_monitor.readAllStandardOutput();
            if (m_output.contains(marker.toUtf8()))
                return true;
        }
        return false;
    }

    // The member names of the calls seen, in order.
    QStringList members() const {
        QStringList names;
        static const QRegularExpression member(QStringLiteral("member=(\\w+)"));
        for (auto it = member.globalMatch(QString::fromUtf8(m_output)); it.hasNext();)
            names.append(it.next().captured(1));
        return names;
    }

private:
    QProcess m_monitor;
    QByteArray m_output;
};

class KeychainFirstStartTest : public QObject {
    Q_OBJECT

private slots:
    void aStartNeverMakesAKeyringOrAPrompt() {
        test::PrivateSessionBus bus(test::PrivateSessionBus::Keyring::noCollectionYet);
        QVERIFY(bus.isRunning());
        SecretServiceCalls calls(bus.address());
        QVERIFY(calls.sync(QStringLiteral("before")));

        // What a start does: the stored tokens are looked up, analytics gets its device identifier.
        QCOMPARE(QCoro::waitFor(KeychainStore::load(QStringLiteral("github-oauth-token"))), std::nullopt);
        QCOMPARE(QCoro::waitFor(KeychainStore::load(QStringLiteral("github-pat"))), std::nullopt);
        AnalyticsClient client(QUrl(QStringLiteral("https://analytics.invalid/v1")));
        int sent = 0;
        client.setTransport([&](const QUrl&, const QByteArray&) { ++sent; });
        const QString appId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        QCoro::waitFor(configureAnalytics(&client, appId, QStringLiteral("device-id")));
        QVERIFY(!QUuid::fromString(client.defaultUser()).isNull());
        QCOMPARE(sent, 1);
        QVERIFY(!QCoro::waitFor(SecretService::defaultCollectionIsUnlocked()));

        QVERIFY(calls.sync(QStringLiteral("after")));
        const QStringList members = calls.members();
        QVERIFY2(members.contains(QStringLiteral("SearchItems")), qPrintable(members.join(' ')));
        for (const char* asked : {"CreateCollection", "CreateItem", "Unlock", "Prompt"})
            QVERIFY2(!members.contains(QLatin1String(asked)), qPrintable(members.join(' ')));
    }
};

QUORVEL_TEST_GUILESS_MAIN(KeychainFirstStartTest)

} // namespace keychain_first_start_test

#include "test_keychain_first_start.moc"
