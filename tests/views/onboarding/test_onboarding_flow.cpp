// The setup window driven in its window over a real coordinator: navigation and how setup ends,
// each page over fake HOMEs and real agent files, the notification server answering on a private
// bus, and a token saved into the real Secret Service.
#include "support/TestMain.h"
#include "views/common/Symbols.h"
#include "views/onboarding/OnboardingFixture.h"

#include "github/GitHubAuthService.h"
#include "sessions/HooksManager.h"
#include "support/FakeNotificationServer.h"
#include "support/PrivateSessionBus.h"
#include "system/KeychainStore.h"
#include "views/common/Motion.h"
#include "views/onboarding/OnboardingSteps.h"

#include "support/AwaitTask.h"
#include "support/GitHubTestServer.h"

#include <QDesktopServices>
#include <QStandardPaths>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace onboarding_flow_test {

using namespace quorvel;
using namespace quorvel::test;
using Step = OnboardingViewModel::Step;

const QString kClientId = QStringLiteral("Iv1.0123456789abcdef");
const QString kClientSecret = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// Stands in for the browser: keeps the addresses it was asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    explicit UrlRecorder(QList<QUrl>* opened)
        : m_opened(opened) {}
public slots:
    void open(const QUrl& url) { m_opened->append(url); }

private:
    QList<QUrl>* m_opened;
};

// Whether a label of the window shows exactly `text`.
bool shownLabel(const OnboardingFixture& f, const QString& text) {
    const QList<QLabel*> labels = f.window->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [&](const QLabel* l) { return l->text() == text; });
}

class OnboardingFlowTest : public QObject {
    Q_OBJECT
    PrivateSessionBus m_bus{PrivateSessionBus::Keyring::unlocked};

private slots:
    void continueBackAndFinish() {
        OnboardingFixture f;
        OnboardingView* window = f.open();
        QVERIFY(window);
        // Pictures are decoration: none reads out a symbol's name ("terminal.fill").
        const auto noSymbolNames = [window] {
            const QStringList symbolNames = symbols::knownNames();
            for (const QWidget* widget : window->findChildren<QWidget*>())
                if (symbolNames.contains(widget->accessibleName()))
                    return false;
            return true;
        };
        QVERIFY(noSymbolNames());
        QCOMPARE(window->windowTitle(), QString("Setup"));
        QCOMPARE(window->size(), QSize(520, 440));
        QCOMPARE(f.pageTitle(), QString("Welcome to Quorvel"));
        QPushButton* back = window->navigationBar()->backButton();
        QVERIFY(!back->isVisible() && !back->isEnabled());
        QCOMPARE(window->navigationBar()->continueButton()->text(), QString("Get Started"));
        QCOMPARE(window->navigationBar()->currentDot(), 0);
        QCOMPARE(f.sent, QList<AnalyticsSignal>({AnalyticsSignal::onboardingStarted}));

        f.pressContinue();
        QCOMPARE(f.pageTitle(), QString("Coding Agents"));
        QVERIFY(back->isVisible() && back->isEnabled());
        QCOMPARE(window->navigationBar()->continueButton()->text(), QString("Continue"));
        back->click();
        QCOMPARE(f.pageTitle(), QString("Welcome to Quorvel"));
        QCOMPARE(f.sent.count(AnalyticsSignal::onboardingStarted), 2); // shown anew

        // Return runs Continue.
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(f.pageTitle(), QString("Coding Agents"));
        const QStringList titles{"File Access", "Real-Time Tracking", "Stay in the Loop", "Connect GitHub",
                                 "You’re All Set"};
        for (const QString& title : titles) {
            f.pressContinue();
            QCOMPARE(f.pageTitle(), title);
            QVERIFY2(noSymbolNames(), qPrintable(title));
        }
        QCOMPARE(window->navigationBar()->continueButton()->text(), QString("Open Quorvel Board"));
        QCOMPARE(window->navigationBar()->currentDot(), 6);
        QCOMPARE(f.sent.count(AnalyticsSignal::onboardingCompleted), 1);
        QVERIFY(!f.completed());
        f.pressContinue();
        QVERIFY(f.completed());
        QVERIFY(QTest::qWaitFor([&] { return f.window.isNull(); }, 2000)); // closed (and gone)
    }

    // A change of page cross-fades the page area, the new page's parts rise into place and the lit
    // dot moves; with less motion wished (or in pictures) each is at its end at once.
    void pageChangesMoveOnlyWhenMotionIsWanted_data() {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("motion") << false;
        QTest::newRow("less motion") << true;
    }
    void pageChangesMoveOnlyWhenMotionIsWanted() {
        QFETCH(bool, reduced);
        motion::setReducedForTesting(reduced);
        const auto restore = qScopeGuard([] { motion::setReducedForTesting(std::nullopt); });
        OnboardingFixture f;
        OnboardingView* window = f.open();
        QVERIFY(window);
        f.pressContinue();
        const auto* leaving = window->findChild<QWidget*>(QStringLiteral("leavingPage"));
        const auto* layout = window->page()->findChild<OnboardingStepLayout*>();
        QVERIFY(layout);
        int rising = 0;
        for (const QWidget* part : layout->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            rising += part->graphicsEffect() != nullptr;
        QCOMPARE(window->navigationBar()->currentDot(), 1);
        if (reduced) {
            QVERIFY(!leaving);
            QVERIFY(!window->page()->graphicsEffect());
            QCOMPARE(rising, 0);
            QVERIFY(!window->navigationBar()->dotsAreMoving());
            return;
        }
        QVERIFY(leaving && leaving->isVisible());
        QVERIFY(window->page()->graphicsEffect());
        QCOMPARE(rising, 4); // symbol, title, subtitle, content
        QVERIFY(window->navigationBar()->dotsAreMoving());
        // Each ends in place, leaving nothing behind.
        QTRY_VERIFY(!window->findChild<QWidget*>(QStringLiteral("leavingPage")));
        QTRY_VERIFY(!window->page()->graphicsEffect());
        QTRY_VERIFY(std::none_of(layout->children().begin(), layout->children().end(), [](QObject* o) {
            auto* w = qobject_cast<QWidget*>(o);
            return w && w->graphicsEffect();
        }));
        QVERIFY(!window->navigationBar()->dotsAreMoving());
    }

    void closingOnAnyPageEndsSetup() {
        OnboardingFixture f;
        QVERIFY(f.open());
        f.pressContinue();
        f.pressContinue();
        QCOMPARE(f.pageTitle(), QString("File Access"));
        f.window->close();
        QVERIFY(f.completed());
        // The next opening starts over with every flag cleared.
        OnboardingView* again = f.open();
        QCOMPARE(f.pageTitle(), QString("Welcome to Quorvel"));
        QVERIFY(!again->model()->fileAccessChecked());
    }

    void providerChoiceFitsTheFolders_data() {
        QTest::addColumn<bool>("claude");
        QTest::addColumn<bool>("codex");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("filter");
        QTest::newRow("neither") << false << false << int(ProviderMode::codex) << int(ProviderMode::claude)
                                 << int(Provider::claude);
        QTest::newRow("only codex") << false << true << int(ProviderMode::claude) << int(ProviderMode::codex)
                                    << int(Provider::codex);
        QTest::newRow("both keeps the filter")
            << true << true << int(ProviderMode::codex) << int(ProviderMode::both) << int(Provider::codex);
    }
    void providerChoiceFitsTheFolders() {
        QFETCH(bool, claude);
        QFETCH(bool, codex);
        QFETCH(int, before);
        QFETCH(int, mode);
        QFETCH(int, filter);
        OnboardingFixture f(claude, codex);
        f.coordinator->settings()->setProviderMode(ProviderMode(before));
        f.coordinator->settings()->setProviderFilter(before == int(ProviderMode::codex) ? Provider::codex
                                                                                        : Provider::claude);
        QVERIFY(f.open());
        f.pressContinue();
        QCOMPARE(int(f.coordinator->settings()->providerMode()), mode);
        QCOMPARE(int(f.coordinator->settings()->providerFilter()), filter);
        QCOMPARE(f.hasText("Claude Code detected"), claude);
        QCOMPARE(f.hasText("Claude Code not found"), !claude);
        QCOMPARE(f.hasText("Codex detected"), codex);
        QCOMPARE(f.button(QString(ProviderMode(mode) == ProviderMode::both    ? "Both"
                                  : ProviderMode(mode) == ProviderMode::codex ? "Codex"
                                                                              : "Claude"))
                     ->isChecked(),
                 true);
        // Picking "Claude" sets the filter too; Back and Continue choose again from the folders.
        f.button("Claude")->click();
        QCOMPARE(f.coordinator->settings()->providerMode(), ProviderMode::claude);
        QCOMPARE(f.coordinator->settings()->providerFilter(), Provider::claude);
        QCOMPARE(f.coordinator->preferences()->string("providerMode"), QString("claude"));
        f.window->navigationBar()->backButton()->click();
        f.pressContinue();
        QCOMPARE(int(f.coordinator->settings()->providerMode()), mode);
    }

    void fileAccess() {
        OnboardingFixture f(true, false); // an empty ~/.claude counts as readable
        QVERIFY(f.open());
        f.pressContinue();
        f.pressContinue();
        f.button("Grant Access")->click();
        QVERIFY(f.hasText("File access granted"));
        QCOMPARE(f.sent.count(AnalyticsSignal::onboardingFileAccessGranted), 1);
        // Kept across pages, and told again when shown again; the ready page has it done.
        f.window->navigationBar()->backButton()->click();
        f.pressContinue();
        QVERIFY(f.hasText("File access granted"));
        QCOMPARE(f.sent.count(AnalyticsSignal::onboardingFileAccessGranted), 2);
        f.window->model()->setCurrentStep(Step::ready);
        QCOMPARE(findNamed<QWidget>(f.window, "File access")->accessibleDescription(), QString("done"));
    }

    void fileAccessNotReadable() {
        // ~/.claude that is a file: listing it fails (as root, permissions would not).
        OnboardingFixture f(false, false);
        f.home->write(".claude", "not a folder");
        QVERIFY(f.open());
        f.window->model()->setCurrentStep(Step::fileAccess);
        f.button("Grant Access")->click();
        QVERIFY(f.hasText("Access not available"));
        QVERIFY(f.button("Open Folder"));
        QVERIFY(!f.button("Grant Access"));
        QCOMPARE(f.sent.count(AnalyticsSignal::onboardingFileAccessGranted), 0);
    }

    // A Codex user's agent folder is ~/.codex: that is the folder checked, and the texts name Codex.
    void fileAccessChecksTheFoldersOfTheChosenAgents() {
        {
            OnboardingFixture f(false, true);
            f.coordinator->settings()->setProviderMode(ProviderMode::codex);
            QVERIFY(f.open());
            f.window->model()->setCurrentStep(Step::fileAccess);
            f.button("Grant Access")->click();
            QVERIFY(f.hasText("File access granted"));
            f.window->model()->setCurrentStep(Step::ready);
            QCOMPARE(findNamed<QWidget>(f.window, "File access")->accessibleDescription(), QString("done"));

            // Both agents: ~/.claude is missing, so access is not complete, said as for Claude Code.
            f.coordinator->settings()->setProviderMode(ProviderMode::both);
            f.window->model()->setCurrentStep(Step::fileAccess);
            f.window->model()->checkFileAccess(ProviderMode::both);
            QVERIFY(f.hasText("Access not available"));
            QVERIFY(shownLabel(
                f, "If Claude Code isn’t installed yet, this is expected. You can also check the folder’s "
                   "permissions."));
        }
        // Codex alone with ~/.codex unreadable (a file in its place) names Codex.
        OnboardingFixture codexOnly(false, false);
        codexOnly.home->write(".codex", "not a folder");
        codexOnly.coordinator->settings()->setProviderMode(ProviderMode::codex);
        QVERIFY(codexOnly.open());
        codexOnly.window->model()->setCurrentStep(Step::fileAccess);
        codexOnly.button("Grant Access")->click();
        QVERIFY(shownLabel(codexOnly,
                           "If Codex isn’t installed yet, this is expected. You can also check the "
                           "folder’s permissions."));
    }

    // With no agent folder at all, nothing can be installed: the page says so, and the ready
    // page does not count tracking as done.
    void trackingWithNoAgentFolderSaysNothingWasInstalled() {
        OnboardingFixture f(false, false);
        f.coordinator->settings()->setProviderMode(ProviderMode::both);
        QVERIFY(f.open());
        f.window->model()->setCurrentStep(Step::hooks);
        QVERIFY(
            f.hasText("No coding agent was found (no ~/.claude or ~/.codex folder): nothing was installed."));
        QVERIFY(!f.hasText("Tracking installed"));
        QVERIFY(!f.button("Install Tracking"));
        f.window->model()->setCurrentStep(Step::ready);
        QCOMPARE(findNamed<QWidget>(f.window, "Real-time tracking")->accessibleDescription(),
                 QString("not done"));
    }

    void trackingHooksOnRealAgentFiles() {
        OnboardingFixture f(true, false);
        f.home->write(".claude/settings.json", "{\n  \"model\": \"opus\"\n}\n");
        f.coordinator->hooksManager()->refreshHookStatus();
        QVERIFY(f.open());
        f.window->model()->setCurrentStep(Step::hooks);
        QVERIFY(!f.coordinator->hooksManager()->isClaudeInstalled());
        f.button("Install Tracking")->click();
        QVERIFY(f.coordinator->hooksManager()->isClaudeInstalled());
        QVERIFY(f.hasText("Tracking installed"));
        const QByteArray settings = f.home->read(".claude/settings.json");
        QVERIFY(settings.contains("\"model\": \"opus\""));
        QVERIFY(settings.contains(f.coordinator->hooksManager()->hookHelperPath().toUtf8()));

        // A settings file that cannot be understood: the error is shown beside the button.
        OnboardingFixture broken(true, false);
        broken.home->write(".claude/settings.json", "{ \"model\": ");
        QVERIFY(broken.open());
        broken.window->model()->setCurrentStep(Step::hooks);
        broken.button("Install Tracking")->click();
        QVERIFY(broken.button("Install Tracking"));
        const auto error = broken.coordinator->hooksManager()->lastError();
        QVERIFY(error && error->startsWith("Failed to write Claude settings: "));
        QVERIFY(broken.hasText(*error));
        QCOMPARE(broken.home->read(".claude/settings.json"), QByteArray("{ \"model\": "));

        // No agent folder at all: nothing was installed, and the page does not say otherwise.
        OnboardingFixture none(false, false);
        QVERIFY(none.open());
        none.window->model()->setCurrentStep(Step::hooks);
        QVERIFY(!none.hasText("Tracking installed"));
        QVERIFY(none.hasText(HooksStep::noAgentText(ProviderMode::claude)));
    }

    void notificationsWithAServer() {
        FakeNotificationServer server;
        OnboardingFixture f;
        QVERIFY(f.open());
        f.window->model()->setCurrentStep(Step::notifications);
        QVERIFY(f.hasText("Session finished or waiting for input"));
        f.button("Enable Notifications")->click();
        QVERIFY(QTest::qWaitFor([&] { return f.hasText("Notifications enabled"); }, 5000));
        QVERIFY(f.window->model()->notificationsGranted());
    }

    void personalAccessTokenIntoTheSecretService() {
        OnboardingFixture f;
        f.coordinator->gitHubAuthService()->setOAuthClient({kClientId, kClientSecret});
        QVERIFY(f.open());
        f.window->model()->setCurrentStep(Step::gitHub);
        f.button("Use a Personal Access Token instead")->click();
        auto* field = f.window->findChild<QLineEdit*>(GitHubStep::kTokenFieldName);
        QVERIFY(field);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QAbstractButton* save = f.button("Save");
        QVERIFY(!save->isEnabled());
        field->setFocus();
        QTest::keyClicks(field, " ghp_typed ");
        f.gitHub->acceptToken(" ghp_typed ");
        QVERIFY(save->isEnabled());
        // Return in the field neither saves nor continues.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(f.pageTitle(), QString("Connect GitHub"));
        QCOMPARE(field->text(), QString(" ghp_typed "));
        // Hide and show keep the text.
        f.button("Hide")->click();
        f.button("Use a Personal Access Token instead")->click();
        field = f.window->findChild<QLineEdit*>(GitHubStep::kTokenFieldName);
        QCOMPARE(field->text(), QString(" ghp_typed "));
        f.button("Save")->click();
        QVERIFY(QTest::qWaitFor([&] { return f.hasText("Connected as octocat"); }, 10000));
        QCOMPARE(f.coordinator->gitHubAuthService()->cachedPAT(), std::optional<QString>(" ghp_typed "));
        const auto stored = awaitTask(KeychainStore::load("github-pat"));
        QVERIFY(stored.ok());
        QCOMPARE(*stored.value, std::optional<QString>(" ghp_typed ")); // untrimmed
        QVERIFY(awaitTask(KeychainStore::remove("github-pat")).ok());
        // The ready page counts it.
        f.window->model()->setCurrentStep(Step::ready);
        QCOMPARE(findNamed<QWidget>(f.window, "GitHub")->accessibleDescription(), QString("done"));
    }

    // A build without an OAuth app: the browser sign-in says it is unavailable and the token field
    // is the way in; a red line from an earlier attempt goes once the token is saved.
    void tokenIsTheWayInWithoutAnOAuthApp() {
        OnboardingFixture f;
        GitHubAuthService* auth = f.coordinator->gitHubAuthService();
        auth->setAuthError(QStringLiteral("GitHub OAuth error: access_denied"));
        QVERIFY(f.open());
        f.window->model()->setCurrentStep(Step::gitHub);
        QVERIFY(!f.button("Sign in with GitHub")->isEnabled());
        QVERIFY(f.hasText(QString::fromLatin1(GitHubAuthService::kWebOAuthUnavailable)));
        QVERIFY(!f.button("Use a Personal Access Token instead"));
        QVERIFY(f.hasText("GitHub OAuth error: access_denied"));
        auto* field = f.window->findChild<QLineEdit*>(GitHubStep::kTokenFieldName);
        QVERIFY(field && field->isVisible());
        // A made-up token is refused with GitHub's reason, and not stored.
        QTest::keyClicks(field, "ghp_made_up");
        f.button("Save")->click();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return f.hasText("The token could not be saved: GitHub did not accept this token (HTTP 401, "
                                 "Bad credentials).");
            },
            30000));
        QVERIFY(!auth->isAuthenticated());
        QCOMPARE(*awaitTask(KeychainStore::load("github-pat")).value, std::nullopt);
        QCOMPARE(f.gitHub->requestsTo("GET", "/user").size(), 1);
        field = f.window->findChild<QLineEdit*>(GitHubStep::kTokenFieldName);
        field->clear();
        QTest::keyClicks(field, "ghp_only_way");
        f.gitHub->acceptToken("ghp_only_way");
        f.button("Save")->click();
        QVERIFY(QTest::qWaitFor([&] { return f.hasText("Connected as octocat"); }, 30000));
        QVERIFY(!f.hasText("GitHub OAuth error: access_denied"));
        QVERIFY(!f.hasText(QString::fromLatin1(GitHubAuthService::kWebOAuthUnavailable)));
        QVERIFY(awaitTask(KeychainStore::remove("github-pat")).ok());
    }

    // While the browser is out, the page offers the token and a way to give the browser up.
    void browserSignInCanBeCancelledWithTheTokenStillOffered() {
        if (QStandardPaths::findExecutable("xdg-mime").isEmpty())
            QSKIP("xdg-mime (xdg-utils) is not installed: the sign-in cannot register its link handler");
        GitHubTestServer server;
        QList<QUrl> opened;
        UrlRecorder browser(&opened);
        QDesktopServices::setUrlHandler("http", &browser, "open");
        OnboardingFixture f;
        GitHubAuthService* auth = f.coordinator->gitHubAuthService();
        auth->setOAuthClient({kClientId, kClientSecret});
        QVERIFY(auth->setEndpoints({server.url(), server.url()}));
        QVERIFY(f.open());
        f.window->model()->setCurrentStep(Step::gitHub);
        f.button("Sign in with GitHub")->click();
        QVERIFY(QTest::qWaitFor([&] { return auth->hasOpenBrowserStep(); }, 30000));
        QCOMPARE(opened.size(), 1);
        QVERIFY(f.hasText("Authorizing…"));
        QVERIFY(!f.button("Sign in with GitHub"));
        f.button("Use a Personal Access Token instead")->click();
        QVERIFY(f.window->findChild<QLineEdit*>(GitHubStep::kTokenFieldName)->isVisible());

        f.button("Cancel Browser Sign-In")->click();
        QVERIFY(QTest::qWaitFor([&] { return !auth->isAuthorizing(); }, 10000));
        QVERIFY(f.button("Sign in with GitHub") && f.button("Sign in with GitHub")->isEnabled());
        QVERIFY(!f.button("Cancel Browser Sign-In"));
        QCOMPARE(auth->authError(), std::nullopt);
        QVERIFY(f.window->findChild<QLineEdit*>(GitHubStep::kTokenFieldName)->isVisible());
        QVERIFY(server.requests().isEmpty()); // no code was exchanged
        QDesktopServices::unsetUrlHandler("http");
    }

    void readySummary_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("folders");
        QTest::addColumn<QList<bool>>("hooks");
        QTest::addColumn<QList<bool>>("done");
        // Nothing to track is not tracking installed.
        QTest::newRow("no agent folder") << int(ProviderMode::claude) << false << QList<bool>{}
                                         << QList<bool>{false, false, false, false, false};
        QTest::newRow("codex mode, claude folder") << int(ProviderMode::codex) << true << QList<bool>{}
                                                   << QList<bool>{true, false, false, false, false};
        QTest::newRow("both, only claude hooks")
            << int(ProviderMode::both) << true << QList<bool>{true, false}
            << QList<bool>{true, false, false, false, false};
        QTest::newRow("both, both hooks") << int(ProviderMode::both) << true << QList<bool>{true, true}
                                          << QList<bool>{true, false, true, false, false};
    }
    void readySummary() {
        QFETCH(int, mode);
        QFETCH(bool, folders);
        QFETCH(QList<bool>, hooks);
        QFETCH(QList<bool>, done);
        OnboardingViewModel::SummaryInputs inputs;
        inputs.mode = ProviderMode(mode);
        inputs.hasAgentDataFolder = folders;
        for (qsizetype i = 0; i < hooks.size(); ++i)
            inputs.trackedProviders.append({i == 0 ? Provider::claude : Provider::codex, hooks[i]});
        const auto lines = OnboardingViewModel::readySummary(inputs);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0].text, QString("Provider: ") + (mode == 0   ? "Claude"
                                                         : mode == 1 ? "Codex"
                                                                     : "Both"));
        QList<bool> got;
        for (const auto& line : lines)
            got << line.done;
        QCOMPARE(got, done);
    }
};

QUORVEL_TEST_MAIN(OnboardingFlowTest)

} // namespace onboarding_flow_test

#include "test_onboarding_flow.moc"
