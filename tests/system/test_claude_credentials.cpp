#include "support/SecretServiceItems.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/ClaudeCredentialsReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

namespace claude_credentials_test {

using namespace quorvel;
using Reader = ClaudeCredentialsReader;

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1750000000, Qt::UTC);

QString login() {
    const passwd* entry = ::getpwuid(::geteuid());
    return QString::fromLocal8Bit(entry->pw_name);
}

QMap<QString, QString> agentItem(const QString& service) {
    return {{QStringLiteral("service"), service}, {QStringLiteral("account"), login()}};
}

// A credentials text with the given token, expiring `offset` seconds from now (none: no expiry).
QByteArray credentials(const QString& token, std::optional<qint64> offset, bool milliseconds = true) {
    QJsonObject oauth{{QStringLiteral("accessToken"), token},
                      {QStringLiteral("refreshToken"), QStringLiteral("r")}};
    if (offset) {
        const qint64 seconds = QDateTime::currentSecsSinceEpoch() + *offset;
        oauth.insert(QStringLiteral("expiresAt"), milliseconds ? double(seconds) * 1000.0 : double(seconds));
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("claudeAiOauth"), oauth}}).toJson();
}

void clearAgentItems() {
    test::SecretServiceItems::removeAll(agentItem(QStringLiteral("Claude Code-credentials")));
    test::SecretServiceItems::removeAll(agentItem(QStringLiteral("Claude Code-credentials-5e1f")));
    Reader::forgetKeychainServiceName();
}

std::optional<QString> token() {
    return QCoro::waitFor(Reader::accessToken());
}

bool expired() {
    return QCoro::waitFor(Reader::isTokenExpired());
}

class ClaudeCredentialsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { clearAgentItems(); }
    void cleanup() { clearAgentItems(); }

    void expiryReading_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("expired");
        const qint64 now = kNow.toSecsSinceEpoch();
        auto with = [](const QString& expiresAt) {
            return QStringLiteral(R"({"claudeAiOauth":{"accessToken":"t","expiresAt":%1}})").arg(expiresAt);
        };
        QTest::newRow("past, milliseconds") << with(QString::number((now - 1) * 1000)) << true;
        QTest::newRow("past, seconds") << with(QString::number(now - 1)) << true;
        QTest::newRow("future, milliseconds") << with(QString::number((now + 60) * 1000)) << false;
        QTest::newRow("future, seconds") << with(QString::number(now + 60)) << false;
        QTest::newRow("exactly now is not expired") << with(QString::number(now)) << false;
        // 10^12 is read as seconds: tens of thousands of years ahead.
        QTest::newRow("10^12 is seconds") << with(QStringLiteral("1000000000000")) << false;
        QTest::newRow("just above 10^12 is milliseconds") << with(QStringLiteral("1000000000001")) << true;
        QTest::newRow("no expiresAt") << QStringLiteral(R"({"claudeAiOauth":{"accessToken":"t"}})") << false;
        QTest::newRow("expiresAt as text") << with(QStringLiteral("\"1\"")) << false;
        QTest::newRow("not JSON") << QStringLiteral("expiresAt: 1") << false;
        QTest::newRow("JSON array") << QStringLiteral("[1]") << false;
    }

    void expiryReading() {
        QFETCH(QString, json);
        QFETCH(bool, expired);
        QCOMPARE(Reader::isExpired(json, kNow), expired);
    }

    void tokenReading_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("fromJson");
        QTest::addColumn<std::optional<QString>>("byPattern");
        using Opt = std::optional<QString>;
        QTest::newRow("object") << QStringLiteral(R"({"claudeAiOauth":{"accessToken":"sk-ant-1"}})")
                                << Opt(QStringLiteral("sk-ant-1")) << Opt(QStringLiteral("sk-ant-1"));
        QTest::newRow("token not a string")
            << QStringLiteral(R"({"claudeAiOauth":{"accessToken":5}})") << Opt() << Opt();
        QTest::newRow("no claudeAiOauth")
            << QStringLiteral(R"({"accessToken":"x"})") << Opt() << Opt(QStringLiteral("x"));
        QTest::newRow("blanks around the colon, not JSON")
            << QStringLiteral("junk \"accessToken\" :\t \"abc.def\" \"accessToken\":\"second\"") << Opt()
            << Opt(QStringLiteral("abc.def"));
        QTest::newRow("empty value does not match the pattern")
            << QStringLiteral(R"("accessToken": "")") << Opt() << Opt();
    }

    void tokenReading() {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, fromJson);
        QFETCH(std::optional<QString>, byPattern);
        QCOMPARE(Reader::accessToken(text), fromJson);
        QCOMPARE(Reader::extractAccessToken(text), byPattern);
    }

    void credentialsFilesInOrder() {
        test::TempHome home;
        QCOMPARE(Reader::readCredentialsFile(), std::nullopt);

        home.write(".claude/credentials.json", credentials("second-file", 3600));
        QCOMPARE(token(), std::optional<QString>(QStringLiteral("second-file")));

        // The hidden file comes first, but only when it is usable.
        for (const QByteArray& unusable :
             {QByteArray(" \n\t "), QByteArray("[1,2]"), QByteArray("\xff\xfe{}")}) {
            home.write(".claude/.credentials.json", unusable);
            QCOMPARE(token(), std::optional<QString>(QStringLiteral("second-file")));
        }
        home.write(".claude/.credentials.json", "\n" + credentials("first-file", 3600) + "\n");
        QCOMPARE(token(), std::optional<QString>(QStringLiteral("first-file")));
        QVERIFY(!Reader::readCredentialsFile()->startsWith(QLatin1Char('\n')));
        QCOMPARE(expired(), false);
    }

    void fileWithoutExpiryIsNeverExpired() {
        test::TempHome home;
        home.write(".claude/.credentials.json", credentials("forever", std::nullopt));
        QCOMPARE(token(), std::optional<QString>(QStringLiteral("forever")));
        QCOMPARE(expired(), false);
    }

    void nothingAnywhereGivesNoTokenAndNotExpired() {
        test::TempHome home;
        QCOMPARE(token(), std::nullopt);
        QCOMPARE(expired(), false);
    }

    void expiredFileFallsBackToTheSecretStore() {
        test::TempHome home;
        home.write(".claude/.credentials.json", credentials("old", -60, false));
        QVERIFY(test::SecretServiceItems::create(agentItem(QStringLiteral("Claude Code-credentials")),
                                                 credentials("fresh", 3600)));
        QCOMPARE(token(), std::optional<QString>(QStringLiteral("fresh")));
        // The expiry comes from the file whenever there is one.
        QCOMPARE(expired(), true);
    }

    void secretStoreItemAlone_data() {
        QTest::addColumn<QByteArray>("secret");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<bool>("expired");
        using Opt = std::optional<QString>;
        QTest::newRow("valid JSON") << credentials("from-store", 3600) << Opt(QStringLiteral("from-store"))
                                    << false;
        QTest::newRow("expired JSON") << credentials("stale", -60) << Opt() << true;
        QTest::newRow("JSON without a token") << QByteArray(R"({"claudeAiOauth":{}})") << Opt() << false;
        QTest::newRow("not JSON, token by pattern")
            << QByteArray(R"(claudeAiOauth={"accessToken": "sk-pattern", "expiresAt": 1})")
            << Opt(QStringLiteral("sk-pattern")) << false;
        QTest::newRow("blank secret") << QByteArray("  \n") << Opt() << false;
    }

    void secretStoreItemAlone() {
        QFETCH(QByteArray, secret);
        QFETCH(std::optional<QString>, token);
        QFETCH(bool, expired);
        test::TempHome home;
        QVERIFY(
            test::SecretServiceItems::create(agentItem(QStringLiteral("Claude Code-credentials")), secret));
        QCOMPARE(claude_credentials_test::token(), token);
        QCOMPARE(claude_credentials_test::expired(), expired);
    }

    void itemUnderASuffixedServiceNameIsFoundAndRemembered() {
        test::TempHome home;
        QVERIFY(test::SecretServiceItems::create(agentItem(QStringLiteral("Claude Code-credentials-5e1f")),
                                                 credentials("suffixed", 3600)));
        QCOMPARE(QCoro::waitFor(Reader::keychainServiceName()),
                 QStringLiteral("Claude Code-credentials-5e1f"));
        QCOMPARE(token(), std::optional<QString>(QStringLiteral("suffixed")));

        // The name is looked up once: an exact item made later is not consulted.
        QVERIFY(test::SecretServiceItems::create(agentItem(QStringLiteral("Claude Code-credentials")),
                                                 credentials("exact", 3600)));
        QCOMPARE(token(), std::optional<QString>(QStringLiteral("suffixed")));
        Reader::forgetKeychainServiceName();
        QCOMPARE(token(), std::optional<QString>(QStringLiteral("exact")));
    }

    void itemOfAnotherAccountIsNotRead() {
        test::TempHome home;
        QVERIFY(test::SecretServiceItems::create(
            {{QStringLiteral("service"), QStringLiteral("Claude Code-credentials")},
             {QStringLiteral("account"), QStringLiteral("someone-else")}},
            credentials("not-ours", 3600)));
        QCOMPARE(token(), std::nullopt);
        test::SecretServiceItems::removeAll({{QStringLiteral("account"), QStringLiteral("someone-else")}});
    }
};

QUORVEL_TEST_GUILESS_MAIN(ClaudeCredentialsTest)

} // namespace claude_credentials_test

#include "test_claude_credentials.moc"
