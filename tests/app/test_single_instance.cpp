#include "app/SingleInstance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

using namespace quorvel;

// One Quorvel per user: later launches hand their arguments to the running one.
class SingleInstanceTest : public QObject {
    Q_OBJECT

    static QString quorvel() { return qEnvironmentVariable("QUORVEL_BIN_DIR") + QStringLiteral("/quorvel"); }

private slots:
    void serverNameIsPerUserAndPrivate() {
        const QString name = SingleInstance::defaultServerName();
        QVERIFY(name.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
        QVERIFY(name.endsWith(QStringLiteral("com.tavrik.Quorvel-%1").arg(::getuid())));
        SingleInstance primary;
        QVERIFY(primary.listen());
        const QFileInfo socket(name);
        QVERIFY(socket.exists());
        QCOMPARE(socket.permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        SingleInstance other;
        QVERIFY(!other.listen()); // taken while the first one answers
    }

    // A second `quorvel` started with the sign-in callback hands it over and exits.
    void laterLaunchHandsOverItsUrl() {
        SingleInstance primary;
        QVERIFY(primary.listen());
        QSignalSpy urls(&primary, &SingleInstance::urlReceived);
        QSignalSpy activated(&primary, &SingleInstance::activated);
        const QString callback = QStringLiteral("quorvel://oauth-callback?code=abc&state=XYZ");
        QProcess second;
        second.start(quorvel(), {callback, QStringLiteral("https://example.invalid/not-ours")});
        QVERIFY(second.waitForStarted());
        QVERIFY(urls.wait(10000));
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(urls.count(), 1);
        QCOMPARE(urls.first().first().toUrl(), QUrl(callback));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.first().first().toStringList(),
                 (QStringList{callback, QStringLiteral("https://example.invalid/not-ours")}));
    }

    // A socket left behind by an instance that died is taken over.
    void staleSocketIsReplaced() {
        QProcess crashed;
        crashed.start(quorvel(), {});
        QVERIFY(crashed.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(SingleInstance::defaultServerName()), 10000);
        ::kill(pid_t(crashed.processId()), SIGKILL);
        QVERIFY(crashed.waitForFinished(10000));
        QVERIFY(QFileInfo::exists(SingleInstance::defaultServerName()));
        SingleInstance primary;
        QVERIFY(primary.listen());
    }

    // A message that is not an argument list is dropped without a signal.
    void malformedMessageIsIgnored() {
        SingleInstance primary;
        QVERIFY(primary.listen());
        QSignalSpy activated(&primary, &SingleInstance::activated);
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::defaultServerName());
        QVERIFY(socket.waitForConnected(2000));
        socket.write("{\"not\":\"a list\"}\n");
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(activated.count(), 0);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "test_single_instance.moc"
