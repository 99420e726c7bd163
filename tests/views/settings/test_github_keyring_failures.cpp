// The GitHub pane on a desktop without a Secret Service: a token that cannot be saved and a
// sign-out that cannot delete are shown; the sign-out still forgets the cached tokens.
#include "SettingsFixture.h"
#include "support/TestMain.h"

#include "github/GitHubAuthService.h"
#include "support/AwaitTask.h"
#include "support/PrivateSessionBus.h"
#include "views/settings/GitHubSettingsPane.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace github_keyring_failures_test {

using namespace quorvel;
using namespace quorvel::test;

class GitHubKeyringFailuresTest : public QObject {
    Q_OBJECT

    // A bus of this program's own, with no Secret Service on it.
    PrivateSessionBus m_bus{PrivateSessionBus::Keyring::none};

private slots:
    void saveAndSignOutFailuresAreShown() {
        QVERIFY(m_bus.isRunning());
        SettingsFixture fixture;
        GitHubAuthService* auth = fixture.coordinator->gitHubAuthService();
        GitHubSettingsPane pane(fixture.coordinator.get(), fixture.coordinator->gitHubService(), nullptr);
        pane.show();
        // Reading finds no keyring service: said so, not just "Not connected".
        QVERIFY(awaitTask(auth->loadStoredTokens(), 30000).ok());
        QCOMPARE(auth->keyringState(), GitHubAuthService::KeyringState::noService);
        QPointer<QWidget> problem = pane.findChild<QWidget*>(QStringLiteral("keyringProblem"));
        QVERIFY(problem);
        QTRY_VERIFY(problem->isVisible());
        QVERIFY(problem->accessibleName().startsWith(QStringLiteral("No keyring service is running")));
        auto* field = named<QLineEdit>(&pane, QStringLiteral("Personal Access Token"));
        QTest::keyClicks(field, QStringLiteral("ghp_nowhere"));
        fixture.gitHub.acceptToken(QStringLiteral("ghp_nowhere"));
        named<QPushButton>(&pane, QStringLiteral("Save PAT"))->click();
        QCOMPARE(field->text(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(pane.findChild<QWidget*>(QStringLiteral("accountError")), 30000);
        const QString saveError = pane.findChild<QWidget*>(QStringLiteral("accountError"))->accessibleName();
        // Said as it is: no keyring service runs (not a bare status number).
        QCOMPARE(saveError,
                 QStringLiteral("The token could not be saved: No keyring service is running on this "
                                "computer (such as GNOME Keyring or KWallet)."));
        QVERIFY(!auth->cachedPAT());
        QVERIFY(named(&pane, QStringLiteral("Not connected")));

        // Tokens cached from before cannot be deleted: the app is signed out all the same, and the
        // pane says the token is still stored.
        auth->setCachedPAT(QStringLiteral("ghp_cached"));
        auth->setCachedOAuthToken(QStringLiteral("gho_cached"));
        named<QPushButton>(&pane, QStringLiteral("Sign Out"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(pane.findChild<QWidget*>(QStringLiteral("accountError")), 30000);
        QCOMPARE(
            pane.findChild<QWidget*>(QStringLiteral("accountError"))->accessibleName(),
            QStringLiteral("Signing out did not remove the stored token: No keyring service is running on "
                           "this computer (such as GNOME Keyring or KWallet)."));
        QCOMPARE(auth->cachedPAT(), std::nullopt);
        QCOMPARE(auth->cachedOAuthToken(), std::nullopt);
        QVERIFY(named(&pane, QStringLiteral("Not connected")));
    }
};

QUORVEL_TEST_MAIN(GitHubKeyringFailuresTest)

} // namespace github_keyring_failures_test

#include "test_github_keyring_failures.moc"
