// Starting while the keychain does not answer (an unlock prompt nobody has seen yet): the link
// pass, repository detection and the link timer need no token and run at once; GitHub polling
// follows once the stored tokens are read.
#include "app/MenuBarViewModel.h"
#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "support/AgentHomeBuilder.h"
#include "support/PrivateSessionBus.h"
#include "support/TempGitRepo.h"
#include "support/TempHome.h"
#include "support/TestMain.h"
#include "system/MonitoredRepoStore.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace start_with_a_silent_keychain_test {

using namespace quorvel;
using namespace quorvel::test;

// Takes every call to the Secret Service and answers none of them.
class SilentSecretService : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        held.append(message);
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
    QList<QDBusMessage> held;
};

class StartWithASilentKeychainTest : public QObject {
    Q_OBJECT

    SilentSecretService m_service;
    QDBusConnection m_connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "silent");

private slots:
    void initTestCase() {
        QVERIFY(m_connection.isConnected());
        QVERIFY(m_connection.registerService(QStringLiteral("org.freedesktop.secrets")));
        QVERIFY(
            m_connection.registerVirtualObject(QStringLiteral("/"), &m_service, QDBusConnection::SubPath));
    }

    void linksAndTheTimerDoNotWaitForTheKeychain() {
        TempHome home;
        TempGitRepo repo;
        repo.git({"remote", "set-url", "origin", "https://github.com/Octo/App.git"});
        AgentHomeBuilder(home.path())
            .addPrompt(QStringLiteral("0a1b2c3d-1111-2222-3333-444455556666"), repo.path(),
                       QStringLiteral("Fix the login page"), QDateTime::currentDateTimeUtc().addSecs(-60));
        QTemporaryDir dir;
        MonitoredRepoStore store(dir.filePath(QStringLiteral("store.sqlite")));
        QVERIFY(!store.open());
        MenuBarViewModel model;
        QSignalSpy started(&model, &MenuBarViewModel::servicesStarted);
        model.startServices(&store);
        QTRY_VERIFY_WITH_TIMEOUT(!m_service.held.isEmpty(), 10000); // the token is being asked for
        QTRY_VERIFY_WITH_TIMEOUT(model.linker()->linkResolutionVersion() >= 1, 10000);
        QVERIFY(model.linker()->linkTimer() && model.linker()->linkTimer()->isActive());
        // The project's GitHub repository is detected and linked.
        QTRY_COMPARE_WITH_TIMEOUT(store.repos().size(), 1, 20000);
        QCOMPARE(store.repos().first().normalizedRemote, QStringLiteral("github.com/octo/app"));
        // The keychain has still not answered, and the rest of the start waits for it.
        QVERIFY(started.isEmpty());
        QVERIFY(!model.gitHubAuthService()->isAuthenticated());
    }
};

int silentKeychainMain(int argc, char** argv) {
    PrivateSessionBus bus(PrivateSessionBus::Keyring::none);
    if (!bus.isRunning()) {
        qCritical("could not start a private session bus");
        return 1;
    }
    QApplication app(argc, argv);
    StartWithASilentKeychainTest test;
    return QTest::qExec(&test, argc, argv);
}

QUORVEL_TEST_ENTRY(silentKeychainMain)

} // namespace start_with_a_silent_keychain_test

#include "test_start_with_a_silent_keychain.moc"
