// The GitHub pane while the keyring holding the token is locked and its unlock prompt goes
// unanswered (no prompter on this bus): the pane says the keyring is locked, not that no token is
// configured; a sign-out that cannot delete the token says so; once unlocked, a retry reads it.
#include "SettingsFixture.h"
#include "support/TestMain.h"

#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "support/AwaitTask.h"
#include "support/PrivateSessionBus.h"
#include "support/SecretServiceItems.h"
#include "system/KeychainStore.h"
#include "system/SecretService.h"
#include "views/settings/GitHubSettingsPane.h"

#include <QPushButton>
#include <QtTest>

namespace github_keyring_locked_test {

using namespace quorvel;
using namespace quorvel::test;

class GitHubKeyringLockedTest : public QObject {
    Q_OBJECT

    // A keyring of this program's own, so locking it disturbs no other test.
    PrivateSessionBus m_bus{PrivateSessionBus::Keyring::unlocked};

    static QMap<QString, QString> patItem() {
        return {{QStringLiteral("user"), QString::fromLatin1(GitHubAuthService::kPATItem)},
                {QStringLiteral("server"), QString::fromLatin1(KeychainStore::serviceName)}};
    }

private slots:
    void aLockedKeyringIsNamedAndALaterUnlockReadsTheToken() {
        QVERIFY(m_bus.isRunning());
        // The keyring makes its collection a moment after it starts.
        QTRY_VERIFY_WITH_TIMEOUT(QCoro::waitFor(SecretService::defaultCollectionIsUnlocked()), 10000);
        const auto saved = awaitTask(KeychainStore::save(QString::fromLatin1(GitHubAuthService::kPATItem),
                                                         QStringLiteral("ghp_stored")));
        QVERIFY2(saved.ok(), qPrintable(saved.errorText()));
        QVERIFY(SecretServiceItems::lockDefaultCollection());

        SettingsFixture fixture;
        GitHubAuthService* auth = fixture.coordinator->gitHubAuthService();
        GitHubService* gitHub = fixture.coordinator->gitHubService();
        QVERIFY(awaitTask(auth->loadStoredTokens(), 60000).ok());
        QVERIFY(!auth->isAuthenticated());
        QCOMPARE(auth->keyringState(), GitHubAuthService::KeyringState::locked);
        QVERIFY(awaitTask(gitHub->fetchAll({}), 10000).ok()); // a poll without a token
        QCOMPARE(gitHub->lastError(), std::optional<QString>(GitHubService::kNoTokenError));

        GitHubSettingsPane pane(fixture.coordinator.get(), gitHub, nullptr);
        pane.show();
        QVERIFY(named(&pane, QStringLiteral("Not connected")));
        QWidget* problem = pane.findChild<QWidget*>(QStringLiteral("keyringProblem"));
        QVERIFY(problem && problem->isVisible());
        QVERIFY(problem->accessibleName().startsWith(QStringLiteral("Your keyring is locked")));
        // Not "No GitHub token configured": a token is configured, out of reach.
        QVERIFY(!named(&pane, QStringLiteral("Status"))->isVisible());

        // A sign-out (with a token read before the keyring locked) that cannot delete it says so.
        auth->setCachedPAT(QStringLiteral("ghp_stored"));
        named<QPushButton>(&pane, QStringLiteral("Sign Out"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(pane.findChild<QWidget*>(QStringLiteral("accountError")), 60000);
        QCOMPARE(pane.findChild<QWidget*>(QStringLiteral("accountError"))->accessibleName(),
                 QStringLiteral("Signing out did not remove the stored token: Your keyring is locked and was "
                                "not unlocked."));
        QCOMPARE(SecretServiceItems::count(patItem()), 1);

        // Unlocked (as the desktop would after the user typed the password, here the one the test
        // bus gave the keyring): a retry reads it.
        QVERIFY(SecretServiceItems::unlockDefaultCollection("test\n"));
        named<QPushButton>(&pane, QStringLiteral("Read the Stored Token Again"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(named(&pane, QStringLiteral("Connected via Personal Access Token")), 30000);
        QCOMPARE(auth->cachedPAT(), std::optional<QString>(QStringLiteral("ghp_stored")));
        QTRY_COMPARE(auth->keyringState(), GitHubAuthService::KeyringState::readable);
        QVERIFY(!pane.findChild<QWidget*>(QStringLiteral("keyringProblem")));
    }
};

QUORVEL_TEST_MAIN(GitHubKeyringLockedTest)

} // namespace github_keyring_locked_test

#include "test_github_keyring_locked.moc"
