// The GitHub pane over the real Secret Service and real git folders: a token saved and signed out,
// the browser sign-in registered and cancelled, repositories added from folders, linked by hand (names
// checked), coloured, removed.
#include "SettingsFixture.h"
#include "support/TestMain.h"

#include "github/GitHubAuthService.h"
#include "github/GitHubService.h"
#include "support/AwaitTask.h"
#include "support/GitHubTestServer.h"
#include "support/TempGitRepo.h"
#include "system/KeychainStore.h"
#include "system/MonitoredRepoStore.h"
#include "views/common/ProjectIconPicker.h"
#include "views/settings/GitHubSettingsPane.h"
#include "views/settings/LinkedRepositories.h"
#include "views/settings/RepositoryRows.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

namespace github_pane_test {

using namespace quorvel;
using namespace quorvel::test;

WarningRepoRow* warningRow(QWidget* pane, const QString& localPath) {
    return pane->findChild<WarningRepoRow*>(localPath);
}

// The list showing the repository at `localPath`, and its row there.
struct ListedRepo {
    RepoListView* list = nullptr;
    int index = -1;
    explicit operator bool() const { return list != nullptr; }
    void clickIcon() const {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->iconRect(index).center());
    }
    void clickRemove() const {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->removeRect(index).center());
    }
    QString accessibleText(int role) const { return list->model()->index(index, 0).data(role).toString(); }
};

ListedRepo listed(QWidget* pane, const QString& localPath) {
    for (RepoListView* list : pane->findChildren<RepoListView*>())
        if (const int index = list->indexOf(localPath); index >= 0)
            return ListedRepo{list, index};
    return {};
}

// Stands in for the browser: notes, for each address it is asked to open, whether the desktop
// entry that hands the sign-in back to the app was in place by then.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    explicit BrowserStandIn(QString desktopEntry)
        : m_desktopEntry(std::move(desktopEntry)) {}
    QList<bool> openedWithHandlerRegistered;

public slots:
    void open(const QUrl&) { openedWithHandlerRegistered.append(QFile::exists(m_desktopEntry)); }

private:
    QString m_desktopEntry;
};

class GitHubPaneTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void tokenSavedAndSignedOut() {
        // The test keyring lives for the whole run: start without a token other tests left there.
        (void)awaitTask(KeychainStore::remove(QStringLiteral("github-pat")));
        SettingsFixture fixture;
        GitHubAuthService* auth = fixture.coordinator->gitHubAuthService();
        // A failed browser sign-in left its line; this build has no OAuth app.
        auth->setAuthError(QStringLiteral("GitHub OAuth error: access_denied"));
        GitHubSettingsPane pane(fixture.coordinator.get(), fixture.coordinator->gitHubService(), nullptr);
        pane.show();
        QVERIFY(named(&pane, QStringLiteral("Not connected")));
        // A poll without a token said so in the Status box.
        QVERIFY(awaitTask(fixture.coordinator->gitHubService()->fetchAll({})).ok());
        QVERIFY(named(&pane, QStringLiteral("Status"))->isVisible());
        QVERIFY(!named<QPushButton>(&pane, QStringLiteral("Sign in with GitHub"))->isEnabled());
        QVERIFY(shownTexts(&pane).contains(QString::fromLatin1(GitHubAuthService::kWebOAuthUnavailable)));
        QVERIFY(named(&pane, QStringLiteral("Authentication Status"))->isVisible());
        auto* field = named<QLineEdit>(&pane, QStringLiteral("Personal Access Token"));
        auto* save = named<QPushButton>(&pane, QStringLiteral("Save PAT"));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QVERIFY(!save->isEnabled());
        // Only blanks still count as a token, saved as typed.
        QTest::keyClicks(field, QStringLiteral("  "));
        QVERIFY(save->isEnabled());
        QTest::keyClicks(field, QStringLiteral("ghp_settings"));
        QTest::keyClick(field, Qt::Key_Return); // Return saves nothing
        QVERIFY(!auth->cachedPAT());
        // GitHub does not know the token yet: refused with its reason, nothing stored.
        save->click();
        QTRY_VERIFY_WITH_TIMEOUT(pane.findChild<QWidget*>(QStringLiteral("accountError")), 30000);
        QCOMPARE(
            pane.findChild<QWidget*>(QStringLiteral("accountError"))->accessibleName(),
            QStringLiteral("The token could not be saved: GitHub did not accept this token (HTTP 401, Bad "
                           "credentials)."));
        QVERIFY(!auth->cachedPAT());
        QVERIFY(named(&pane, QStringLiteral("Not connected")));
        QCOMPARE(*awaitTask(KeychainStore::load(QStringLiteral("github-pat"))).value, std::nullopt);
        fixture.gitHub.acceptToken(QStringLiteral("  ghp_settings"));
        field = named<QLineEdit>(&pane, QStringLiteral("Personal Access Token"));
        save = named<QPushButton>(&pane, QStringLiteral("Save PAT"));
        QTest::keyClicks(field, QStringLiteral("  ghp_settings"));
        save->click();
        QTRY_VERIFY_WITH_TIMEOUT(named(&pane, QStringLiteral("Connected as octocat")), 30000);
        // Connected: "no token configured" no longer stands beside it.
        QVERIFY(!named(&pane, QStringLiteral("Status"))->isVisible());
        QCOMPARE(auth->cachedPAT(), std::optional(QStringLiteral("  ghp_settings")));
        QVERIFY(!named(&pane, QStringLiteral("Authentication Status"))->isVisible());
        const auto stored = awaitTask(KeychainStore::load(QStringLiteral("github-pat")));
        QVERIFY(stored.ok());
        QCOMPARE(*stored.value, std::optional(QStringLiteral("  ghp_settings")));

        // A sign-in error on screen goes with the sign-out.
        auth->setAuthError(QStringLiteral("GitHub OAuth error: bad_verification_code"));
        QVERIFY(named(&pane, QStringLiteral("GitHub OAuth error: bad_verification_code"))->isVisible());
        named<QPushButton>(&pane, QStringLiteral("Sign Out"))->click();
        // The error is cleared last, after both items are deleted: the sign-out has finished then.
        QTRY_VERIFY_WITH_TIMEOUT(!auth->authError(), 30000);
        QVERIFY(named(&pane, QStringLiteral("Not connected")));
        QVERIFY(!auth->cachedPAT());
        QVERIFY(!named(&pane, QStringLiteral("Authentication Status"))->isVisible());
        QVERIFY(!pane.findChild<QWidget*>(QStringLiteral("accountError")));
        const auto gone = awaitTask(KeychainStore::load(QStringLiteral("github-pat")));
        QVERIFY(gone.ok());
        QCOMPARE(*gone.value, std::nullopt);
    }

    // The browser sign-in started here first makes the desktop hand its link back to this
    // program, as Setup does; while the browser is out the token stays usable and the wait can be
    // given up.
    void browserSignInRegistersTheLinkHandlerAndCanBeCancelled() {
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
            QSKIP("xdg-mime (xdg-utils) is not installed: the sign-in cannot register its link handler");
        SettingsFixture fixture;
        GitHubAuthService* auth = fixture.coordinator->gitHubAuthService();
        GitHubTestServer server;
        auth->setOAuthClient({QStringLiteral("Iv1.0123456789abcdef"),
                              QStringLiteral("0123456789abcdef0123456789abcdef01234567")});
        QVERIFY(auth->setEndpoints({server.url(), server.url()}));
        const QString entry = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                              QStringLiteral("/applications/com.tavrik.Quorvel.desktop");
        BrowserStandIn browser(entry);
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        GitHubSettingsPane pane(fixture.coordinator.get(), fixture.coordinator->gitHubService(), nullptr);
        pane.show();
        QVERIFY(shownTexts(&pane).contains(QStringLiteral(
            "Sign in opens your browser for authorization. You can also use a Personal Access Token as a "
            "fallback.")));
        auto* signIn = named<QPushButton>(&pane, QStringLiteral("Sign in with GitHub"));
        auto* cancel = named<QPushButton>(&pane, QStringLiteral("Cancel Browser Sign-In"));
        QVERIFY(signIn->isEnabled());
        QVERIFY(!cancel->isVisibleTo(&pane));
        signIn->click();
        QTRY_VERIFY_WITH_TIMEOUT(auth->hasOpenBrowserStep(), 30000);
        QCOMPARE(browser.openedWithHandlerRegistered, QList<bool>{true});
        QVERIFY(shownTexts(&pane).contains(
            QStringLiteral("Quorvel registered itself to receive the sign-in from your browser.")));
        signIn = named<QPushButton>(&pane, QStringLiteral("Sign in with GitHub"));
        cancel = named<QPushButton>(&pane, QStringLiteral("Cancel Browser Sign-In"));
        QVERIFY(!signIn->isEnabled());
        QVERIFY(cancel->isVisible());
        QVERIFY(named<QLineEdit>(&pane, QStringLiteral("Personal Access Token"))->isEnabled());

        cancel->click();
        QTRY_VERIFY(!auth->isAuthorizing());
        QVERIFY(signIn->isEnabled());
        QVERIFY(!cancel->isVisible());
        QCOMPARE(auth->authError(), std::nullopt);
        QVERIFY(!named(&pane, QStringLiteral("Authentication Status"))->isVisible());
        QVERIFY(server.requests().isEmpty()); // nothing was exchanged
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    void statusSectionsFollowTheirOwners() {
        SettingsFixture fixture;
        GitHubAuthService* auth = fixture.coordinator->gitHubAuthService();
        auth->setOAuthClient({QStringLiteral("Iv1.0123456789abcdef"), QStringLiteral("secret")});
        auth->setCachedOAuthToken(QStringLiteral("oauth"));
        auth->setCachedPAT(QStringLiteral("pat"));
        GitHubSettingsPane pane(fixture.coordinator.get(), fixture.coordinator->gitHubService(), nullptr);
        pane.show();
        QVERIFY(named(&pane, QStringLiteral("Connected via GitHub OAuth")));
        QVERIFY(!pane.findChild<QLabel*>(QStringLiteral("rateLimit")));
        QVERIFY(!named(&pane, QStringLiteral("Status"))->isVisible());
        QVERIFY(!named(&pane, QStringLiteral("Authentication Status"))->isVisible());
        auth->setAuthError(QStringLiteral("GitHub OAuth request failed."));
        QVERIFY(named(&pane, QStringLiteral("Authentication Status"))->isVisible());
        QVERIFY(shownTexts(&pane).contains(QStringLiteral("GitHub OAuth request failed.")));
        auth->setCachedOAuthToken(std::nullopt);
        QVERIFY(named(&pane, QStringLiteral("Connected via Personal Access Token")));
        auth->setCachedPAT(std::nullopt);
        QVERIFY(named<QPushButton>(&pane, QStringLiteral("Sign in with GitHub"))->isEnabled());
        auth->setIsAuthorizing(true);
        QVERIFY(!named<QPushButton>(&pane, QStringLiteral("Sign in with GitHub"))->isEnabled());
        auth->setIsAuthorizing(false);
    }

    void repositoriesAddedLinkedAndRemoved() {
        SettingsFixture fixture;
        MonitoredRepoStore store(m_dir.filePath(QStringLiteral("repos.sqlite")));
        QVERIFY(!store.open());
        GitHubSettingsPane pane(fixture.coordinator.get(), fixture.coordinator->gitHubService(), &store);
        pane.resize(780, 900);
        pane.show();
        QVERIFY(shownTexts(&pane).contains(QStringLiteral("No repositories configured yet.")));
        QVERIFY(named<QPushButton>(&pane, QStringLiteral("Add Repository"))->isEnabled());

        TempGitRepo github;
        github.git({QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"),
                    QStringLiteral("git@github.com:Acme/Widget.git")});
        pane.addRepository(github.path());
        QTRY_COMPARE(store.repos().size(), 1);
        const MonitoredRepo widget = store.repos().first();
        QCOMPARE(widget.fullName(), QStringLiteral("Acme/Widget"));
        QCOMPARE(widget.normalizedRemote, QStringLiteral("github.com/acme/widget"));
        QCOMPARE(widget.linkMethodRaw, QStringLiteral("detectedFromLocal"));
        QVERIFY(listed(&pane, widget.localPath));
        QCOMPARE(listed(&pane, widget.localPath).accessibleText(Qt::AccessibleTextRole),
                 QStringLiteral("Acme/Widget"));
        QVERIFY(listed(&pane, widget.localPath)
                    .accessibleText(Qt::AccessibleDescriptionRole)
                    .endsWith(QStringLiteral("link method: From a local folder")));

        // The same folder again adds nothing; a folder without a remote is a warning row.
        pane.addRepository(github.path());
        QTemporaryDir plain;
        TempGitRepo local;
        local.git({QStringLiteral("remote"), QStringLiteral("remove"), QStringLiteral("origin")});
        pane.addRepository(local.path());
        QTRY_COMPARE(store.repos().size(), 2);
        QTest::qWait(300);
        QCOMPARE(store.repos().size(), 2);
        const MonitoredRepo unlinked = store.repos().last();
        QCOMPARE(unlinked.lastValidationError, QStringLiteral("No git remote named origin found."));
        auto* warning = warningRow(&pane, unlinked.localPath);
        QVERIFY(warning);
        QVERIFY(shownTexts(warning).contains(QStringLiteral("No GitHub remote detected")));

        // A name GitHub cannot have is refused, with the reason; blanks do nothing.
        QVERIFY(!warning->linkButton()->isEnabled());
        QTest::keyClicks(warning->ownerField(), QStringLiteral("../x"));
        QTest::keyClicks(warning->nameField(), QStringLiteral("MyRepo"));
        QVERIFY(warning->linkButton()->isEnabled());
        warning->linkButton()->click();
        QVERIFY(warning->refusal().contains(QStringLiteral("not a valid GitHub owner name")));
        QVERIFY(store.repos().last().owner.isEmpty());
        warning->ownerField()->clear();
        QTest::keyClicks(warning->ownerField(), QStringLiteral("   "));
        warning->linkButton()->click();
        QVERIFY(store.repos().last().owner.isEmpty());

        warning->ownerField()->clear();
        QTest::keyClicks(warning->ownerField(), QStringLiteral("  Owner "));
        warning->linkButton()->click();
        const MonitoredRepo linked = store.repos().last();
        QCOMPARE(linked.owner, QStringLiteral("Owner"));
        QCOMPARE(linked.name, QStringLiteral("MyRepo"));
        QCOMPARE(linked.normalizedRemote, QStringLiteral("github.com/owner/myrepo"));
        QVERIFY(linked.remoteURL.isEmpty());
        QVERIFY(!warningRow(&pane, linked.localPath));
        QCOMPARE(listed(&pane, linked.localPath).accessibleText(Qt::AccessibleTextRole),
                 QStringLiteral("Owner/MyRepo"));

        // Colour: picked through the appearance panel, stored as upper-case hex, reset to the
        // colour derived from the name.
        listed(&pane, linked.localPath).clickIcon();
        ProjectIconPickerView* picker = pane.iconPicker();
        QVERIFY(picker);
        named<QToolButton>(picker, QStringLiteral("Color"))->click();
        auto* colors = picker->findChild<QColorDialog*>();
        QVERIFY(colors);
        colors->setCurrentColor(QColor(0x12, 0xab, 0x9f));
        colors->accept();
        QCOMPARE(store.repos().last().colorHex, QStringLiteral("#12AB9F"));
        ListedRepo shown = listed(&pane, linked.localPath);
        QCOMPARE(shown.list->row(shown.index).color, QColor(0x12, 0xab, 0x9f));
        named<QPushButton>(picker, QStringLiteral("Reset"))->click();
        QCOMPARE(store.repos().last().colorHex, QString());
        shown = listed(&pane, linked.localPath);
        QCOMPARE(shown.list->row(shown.index).color, repoColor(store.repos().last()));
        QVERIFY(shown.list->row(shown.index).color != QColor(0x12, 0xab, 0x9f));

        // An icon chosen closes the panel and shows on the row.
        const QString chosen = picker->cells().last()->icon();
        picker->cells().last()->click();
        QTRY_VERIFY(!pane.iconPicker());
        QCOMPARE(pane.iconVersion(), 1);
        shown = listed(&pane, linked.localPath);
        QCOMPARE(shown.list->row(shown.index).icon, chosen);

        // Removing asks nothing.
        listed(&pane, widget.localPath).clickRemove();
        QCOMPARE(store.repos().size(), 1);
        listed(&pane, linked.localPath).clickRemove();
        QVERIFY(store.repos().isEmpty());
        QTRY_VERIFY(shownTexts(&pane).contains(QStringLiteral("No repositories configured yet.")));
    }

    void manualLinkRules_data() {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("normalized");
        using O = ManualLinkResult::Outcome;
        QTest::newRow("trimmed, case kept")
            << " Owner\n"
            << "\tMy.Repo_2 " << int(O::linked) << "github.com/owner/my.repo_2";
        QTest::newRow("blank owner") << "   "
                                     << "repo" << int(O::nothing) << "";
        QTest::newRow("empty name") << "owner"
                                    << "" << int(O::nothing) << "";
        QTest::newRow("slash in owner") << "a/b"
                                        << "repo" << int(O::refused) << "";
        QTest::newRow("dot-dot name") << "owner"
                                      << ".." << int(O::refused) << "";
        QTest::newRow("query in name") << "owner"
                                       << "x?y" << int(O::refused) << "";
        QTest::newRow("percent") << "%2F"
                                 << "repo" << int(O::refused) << "";
        QTest::newRow("inner blank") << "my owner"
                                     << "repo" << int(O::refused) << "";
    }
    void manualLinkRules() {
        QFETCH(QString, owner);
        QFETCH(QString, name);
        QFETCH(int, outcome);
        QFETCH(QString, normalized);
        MonitoredRepo repo;
        repo.localPath = QStringLiteral("/work/folder");
        repo.lastValidationError = QStringLiteral("No git remote named origin found.");
        const ManualLinkResult result = linkManually(repo, owner, name, QStringLiteral("github.com"));
        QCOMPARE(int(result.outcome), outcome);
        if (result.outcome == ManualLinkResult::Outcome::linked) {
            QCOMPARE(result.repo.normalizedRemote, normalized);
            QCOMPARE(result.repo.owner, owner.trimmed());
            QCOMPARE(result.repo.lastValidationError, QString());
            QCOMPARE(result.repo.id, repo.id);
        }
        QCOMPARE(result.outcome == ManualLinkResult::Outcome::refused, !result.refusal.isEmpty());
    }
};

QUORVEL_TEST_MAIN(GitHubPaneTest)

} // namespace github_pane_test

#include "test_github_pane.moc"
