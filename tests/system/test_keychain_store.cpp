#include "support/SecretServiceItems.h"
#include "support/TestMain.h"
#include "system/KeychainStore.h"

#include <QProcess>
#include <QUuid>
#include <QtTest>

#include <cstdio>

namespace keychain_store_test {

using namespace quorvel;

// Keys of our own, so parallel test programs on the same keyring never meet.
QString uniqueKey(const char* name) {
    return QStringLiteral("test-%1-%2")
        .arg(QLatin1String(name), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

QMap<QString, QString> itemAttributes(const QString& key) {
    // How QtKeychain labels our items in the Secret Service.
    return {{QStringLiteral("user"), key},
            {QStringLiteral("server"), QString::fromLatin1(KeychainStore::serviceName)}};
}

QCoro::Task<std::optional<KeychainError>> trySave(QString key, QString value) {
    try {
        co_await KeychainStore::save(key, value);
    } catch (const KeychainError& error) {
        co_return error;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<KeychainError>> tryRemove(QString key) {
    try {
        co_await KeychainStore::remove(key);
    } catch (const KeychainError& error) {
        co_return error;
    }
    co_return std::nullopt;
}

std::optional<QString> load(const QString& key) {
    return QCoro::waitFor(KeychainStore::load(key));
}

// The child run by savingWithoutASecretServiceFails: the store is unreachable there.
int keychainChildMain(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString key = qEnvironmentVariable("QUORVEL_KEYCHAIN_CHILD");
    const std::optional<KeychainError> saved = QCoro::waitFor(trySave(key, QStringLiteral("new value")));
    const std::optional<QString> loaded = load(key);
    const std::optional<KeychainError> removed = QCoro::waitFor(tryRemove(key));
    std::printf("save: %s\nload: %s\nremove: %s\n", saved ? saved->what() : "ok", loaded ? "value" : "none",
                removed ? removed->what() : "ok");
    return 0;
}

class KeychainStoreTest : public QObject {
    Q_OBJECT

private slots:
    void valuesRoundTripExactly_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("token") << QStringLiteral("ghp_abc123DEF456");
        QTest::newRow("outside ASCII") << QStringLiteral("Grüße, 東京 🔑 — ok");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks and line breaks kept") << QStringLiteral("  spaced\nline  ");
    }

    void valuesRoundTripExactly() {
        QFETCH(QString, value);
        const QString key = uniqueKey("roundtrip");
        QVERIFY(!QCoro::waitFor(trySave(key, value)));
        const std::optional<QString> loaded = load(key);
        QVERIFY(loaded);
        QCOMPARE(*loaded, value);
    }

    void savingTwiceKeepsOneItemWithTheSecondValue() {
        const QString key = uniqueKey("twice");
        QVERIFY(!QCoro::waitFor(trySave(key, QStringLiteral("first"))));
        QVERIFY(!QCoro::waitFor(trySave(key, QStringLiteral("second"))));
        QCOMPARE(load(key), std::optional<QString>(QStringLiteral("second")));
        QCOMPARE(test::SecretServiceItems::count(itemAttributes(key)), 1);

        // Keys are separate items: another key is untouched.
        const QString other = uniqueKey("other");
        QVERIFY(!QCoro::waitFor(trySave(other, QStringLiteral("x"))));
        QCOMPARE(load(key), std::optional<QString>(QStringLiteral("second")));
    }

    void missingItemsLoadAsNoneAndDeleteQuietly() {
        const QString key = uniqueKey("missing");
        QCOMPARE(load(key), std::nullopt);
        QVERIFY(!QCoro::waitFor(tryRemove(key)));

        QVERIFY(!QCoro::waitFor(trySave(key, QStringLiteral("secret"))));
        QVERIFY(!QCoro::waitFor(tryRemove(key)));
        QCOMPARE(load(key), std::nullopt);
        QCOMPARE(test::SecretServiceItems::count(itemAttributes(key)), 0);
    }

    void textThatCannotBeStoredExactlyIsRefusedBeforeTheStore_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("lone high surrogate at the end") << (QStringLiteral("abc") + QChar(0xD800));
        QTest::newRow("lone low surrogate inside")
            << (QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b"));
        QTest::newRow("NUL inside") << QString::fromUtf8("ab\0cd", 5);
    }

    void textThatCannotBeStoredExactlyIsRefusedBeforeTheStore() {
        QFETCH(QString, value);
        const QString key = uniqueKey("encoding");
        QVERIFY(!QCoro::waitFor(trySave(key, QStringLiteral("kept"))));
        const std::optional<KeychainError> error = QCoro::waitFor(trySave(key, value));
        QVERIFY(error);
        QCOMPARE(error->kind(), KeychainError::Kind::encodingFailed);
        QCOMPARE(error->description(), QStringLiteral("Failed to encode value for Keychain storage"));
        QCOMPARE(load(key), std::optional<QString>(QStringLiteral("kept")));
    }

    void nonUtf8SecretLoadsAsNone() {
        // Another writer may have put bytes that are not text under our service and key.
        const QString key = uniqueKey("bytes");
        QMap<QString, QString> attributes = itemAttributes(key);
        attributes.insert(QStringLiteral("type"), QStringLiteral("plaintext"));
        QVERIFY(test::SecretServiceItems::create(attributes, QByteArray("\xff\xfe broken", 9)));
        QCOMPARE(load(key), std::nullopt);
    }

    void savingWithoutASecretServiceFails() {
        const QString key = uniqueKey("unreachable");
        QVERIFY(!QCoro::waitFor(trySave(key, QStringLiteral("old value"))));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVEL_KEYCHAIN_CHILD"), key);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/bus"));
        child.setProcessEnvironment(environment);
        const quorvel::test::TestCommand command = quorvel::test::thisTest();
        child.start(command.program, command.arguments);
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        // Said as it is: no keyring service runs (not a bare status number).
        const QString noService = KeychainError::noKeyringService().description();
        QVERIFY2(output.contains(QStringLiteral("save: ") + noService), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("load: none")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("remove: ") + noService), qPrintable(output));

        // The refused save replaced nothing.
        QCOMPARE(load(key), std::optional<QString>(QStringLiteral("old value")));
    }

    void errorDescriptions() {
        QCOMPARE(KeychainError::saveFailed(-25299).description(),
                 QStringLiteral("Keychain save failed with status -25299"));
        QCOMPARE(QString::fromUtf8(KeychainError::saveFailed(7).what()),
                 QStringLiteral("Keychain save failed with status 7"));
        QCOMPARE(KeychainError::deleteFailed(4).description(),
                 QStringLiteral("Keychain delete failed with status 4"));
    }
};

int keychainStoreMain(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("QUORVEL_KEYCHAIN_CHILD"))
        return keychainChildMain(argc, argv);
    QCoreApplication app(argc, argv);
    KeychainStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

QUORVEL_TEST_ENTRY(keychainStoreMain)

} // namespace keychain_store_test

#include "test_keychain_store.moc"
