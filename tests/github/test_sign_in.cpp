#include "github/GitHubAuthService.h"
#include "support/AwaitTask.h"
#include "support/GitHubTestServer.h"
#include "support/TestMain.h"
#include "system/KeychainStore.h"
#include "system/Preferences.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <functional>

namespace sign_in_test {

using namespace quorvel;
using namespace quorvel::test;

const QString kClientId = QStringLiteral("Iv1.0123456789abcdef");
const QString kClientSecret = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// Stands in for the user's browser: records the page opened and, when told, has GitHub send the
// browser back to the app with a callback built from the authorize page's state.
class BrowserStandIn : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
    std::function<void(const QUrl&)> onOpen;

public slots:
    void open(const QUrl& url) {
        opened.append(url);
        if (onOpen)
            QTimer::singleShot(0, this, [this, url] { onOpen(url); });
    }
};

QString stateOf(const QUrl& authorizeUrl) {
    return QUrlQuery(authorizeUrl).queryItemValue(QStringLiteral("state"));
}

// Every message logged while alive.
struct LogCapture {
    static inline QStringList lines;
    QtMessageHandler previous;
    LogCapture() {
        lines.clear();
        // The sign-in's progress lines are off unless asked for.
        QLoggingCategory::setFilterRules(QStringLiteral("com.tavrik.Quorvel.GitHubAuth.info=true"));
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { lines.append(message); });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
};

// Token custody in the Secret Service and the browser sign-in.
class SignInTest : public QObject {
    Q_OBJECT

    GitHubTestServer* m_server = nullptr;
    BrowserStandIn* m_browser = nullptr;

    void configure(GitHubAuthService& auth) {
        auth.setEndpoints({m_server->url(), m_server->url()});
        auth.setOAuthClient({kClientId, kClientSecret});
    }

    // Has the browser return with "quorvel://oauth-callback?" + `query` ("{state}" is replaced).
    void browserReturns(GitHubAuthService& auth, const QString& query) {
        m_browser->onOpen = [&auth, query](const QUrl& url) {
            QString text = query;
            text.replace(QStringLiteral("{state}"), stateOf(url));
            QVERIFY(auth.handleCallbackUrl(QUrl(QStringLiteral("quorvel://oauth-callback?") + text)));
        };
    }

    static void clearItems() {
        QVERIFY(awaitTask(KeychainStore::remove(QString::fromLatin1(GitHubAuthService::kPATItem))).ok());
        QVERIFY(
            awaitTask(KeychainStore::remove(QString::fromLatin1(GitHubAuthService::kOAuthTokenItem))).ok());
    }

private slots:
    void init() {
        m_server = new GitHubTestServer(this);
        m_server->setOAuthApp(kClientId, kClientSecret);
        m_browser = new BrowserStandIn;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), m_browser, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), m_browser, "open");
        clearItems();
    }
    void cleanup() {
        clearItems(); // the keyring is shared by the whole test run: leave no token behind
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        delete m_browser;
        delete m_server;
    }

    void startUpMirrorsTheStoredItems() {
        Preferences().setValue(QStringLiteral("github-oauth-client-id"), QStringLiteral("legacy"));
        {
            GitHubAuthService auth;
            QVERIFY(!Preferences().contains(QStringLiteral("github-oauth-client-id")));
            QVERIFY(awaitTask(auth.loadStoredTokens()).ok());
            QCOMPARE(auth.token(), std::optional<QString>());
            QVERIFY(!auth.isAuthenticated());
            QCOMPARE(auth.authMethodDescription(), QStringLiteral("Not connected"));
        }
        QVERIFY(awaitTask(KeychainStore::save(QString::fromLatin1(GitHubAuthService::kPATItem),
                                              QStringLiteral("ghp_pat")))
                    .ok());
        {
            GitHubAuthService auth;
            QVERIFY(awaitTask(auth.loadStoredTokens()).ok());
            QCOMPARE(auth.token(), std::optional<QString>("ghp_pat"));
            QCOMPARE(auth.authMethodDescription(), QStringLiteral("Personal Access Token"));
        }
        QVERIFY(awaitTask(KeychainStore::save(QString::fromLatin1(GitHubAuthService::kOAuthTokenItem),
                                              QStringLiteral("gho_oauth")))
                    .ok());
        GitHubAuthService auth;
        QVERIFY(awaitTask(auth.loadStoredTokens()).ok());
        QCOMPARE(auth.token(), std::optional<QString>("gho_oauth"));
        QCOMPARE(auth.cachedPAT(), std::optional<QString>("ghp_pat"));
        QVERIFY(auth.isAuthenticated());
        QCOMPARE(auth.authMethodDescription(), QStringLiteral("GitHub OAuth"));
        // Presence decides, not length.
        auth.setCachedOAuthToken(std::nullopt);
        auth.setCachedPAT(QString());
        QVERIFY(auth.isAuthenticated());
    }

    void personalAccessTokenAndSignOut() {
        GitHubAuthService auth;
        configure(auth);
        QSignalSpy patChanged(&auth, &GitHubAuthService::cachedPATChanged);
        // A red line left by a failed browser sign-in goes once the token is in.
        auth.setAuthError(QStringLiteral("GitHub OAuth error: access_denied"));
        // GitHub checks the token first: one it refuses is not stored, and GitHub's reason is given.
        const auto refused = awaitTask(auth.savePersonalAccessToken(QStringLiteral("ghp_saved")));
        QVERIFY(!refused.ok());
        QCOMPARE(refused.errorText(),
                 QStringLiteral("GitHub did not accept this token (HTTP 401, Bad credentials)."));
        QVERIFY(!auth.isAuthenticated());
        QCOMPARE(*awaitTask(KeychainStore::load(QString::fromLatin1(GitHubAuthService::kPATItem))).value,
                 std::nullopt);
        m_server->overrideReply("GET", "/user",
                                CannedReply::json(503, QJsonObject{{"message", "Unavailable"}}), 1);
        m_server->acceptToken(QStringLiteral("ghp_saved"));
        const auto unavailable = awaitTask(auth.savePersonalAccessToken(QStringLiteral("ghp_saved")));
        QCOMPARE(unavailable.errorText(),
                 QStringLiteral("GitHub could not check this token (HTTP 503, Unavailable)."));
        QVERIFY(!auth.isAuthenticated());
        QVERIFY(awaitTask(auth.savePersonalAccessToken(QStringLiteral("ghp_saved"))).ok());
        QCOMPARE(auth.accountLogin(), std::optional<QString>("octocat"));
        QCOMPARE(m_server->requestsTo("GET", "/user").size(), 3);
        QCOMPARE(m_server->requestsTo("GET", "/user").last().header("Authorization"),
                 QByteArray("Bearer ghp_saved"));
        QCOMPARE(auth.cachedPAT(), std::optional<QString>("ghp_saved"));
        QCOMPARE(auth.authError(), std::nullopt);
        QCOMPARE(*awaitTask(KeychainStore::load(QString::fromLatin1(GitHubAuthService::kPATItem))).value,
                 std::optional<QString>("ghp_saved"));
        auth.setCachedOAuthToken(QStringLiteral("gho_x"));
        auth.setAuthError(QStringLiteral("shown"));
        QVERIFY(awaitTask(auth.signOut()).ok());
        QCOMPARE(auth.token(), std::optional<QString>());
        QCOMPARE(auth.authError(), std::optional<QString>());
        QCOMPARE(*awaitTask(KeychainStore::load(QString::fromLatin1(GitHubAuthService::kPATItem))).value,
                 std::optional<QString>());
        QCOMPARE(patChanged.count(), 2);
    }

    void unconfiguredClientSaysSo() {
        GitHubAuthService auth;
        configure(auth);
        auth.setOAuthClient({QString(), QString()});
        auth.setIsAuthorizing(true);
        QVERIFY(awaitTask(auth.startWebOAuth()).ok());
        QCOMPARE(auth.authError(), std::optional<QString>(GitHubAuthService::kWebOAuthUnavailable));
        QVERIFY(auth.isAuthorizing()); // left as it was
        QVERIFY(m_browser->opened.isEmpty());
        auth.setOAuthClient({QStringLiteral("YOUR_CLIENT_ID_HERE"), kClientSecret});
        QVERIFY(awaitTask(auth.startWebOAuth()).ok());
        QVERIFY(m_browser->opened.isEmpty());
    }

    // The whole road: authorize page in the browser, callback through the app, form-encoded code
    // exchange, token into the Secret Service, and nothing secret in the log.
    void browserSignIn() {
        GitHubAuthService auth;
        configure(auth);
        const QString code = QStringLiteral("c0de+/&=x");
        m_server->addAuthorizationCode(code, QStringLiteral("gho_fresh"));
        browserReturns(auth, QStringLiteral("code=c0de%2B%2F%26%3Dx&state={state}"));
        QSignalSpy authorizing(&auth, &GitHubAuthService::isAuthorizingChanged);
        auth.setAuthError(QStringLiteral("old failure"));
        std::optional<LogCapture> log(std::in_place);
        QVERIFY(awaitTask(auth.startWebOAuth()).ok());
        const QStringList lines = LogCapture::lines;
        log.reset();

        QCOMPARE(m_browser->opened.size(), 1);
        const QUrl authorize = m_browser->opened.first();
        const QString state = stateOf(authorize);
        QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(state)
                    .hasMatch());
        QCOMPARE(authorize.toString(QUrl::FullyEncoded),
                 m_server->url().toString() + "/login/oauth/authorize?client_id=" + kClientId +
                     "&redirect_uri=quorvel://oauth-callback&scope=repo%20read:user&state=" + state);

        const auto exchanges = m_server->requestsTo("POST", "/login/oauth/access_token");
        QCOMPARE(exchanges.size(), 1);
        const RecordedRequest exchange = exchanges.first();
        QCOMPARE(exchange.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(exchange.header("Accept"), QByteArray("application/json"));
        QVERIFY(exchange.body.contains("code=c0de%2B%2F%26%3Dx"));
        QCOMPARE(exchange.form().queryItemValue("code", QUrl::FullyDecoded), code);
        QCOMPARE(exchange.form().queryItemValue("redirect_uri", QUrl::FullyDecoded),
                 QStringLiteral("quorvel://oauth-callback"));
        QCOMPARE(exchange.form().queryItemValue("client_secret"), kClientSecret);

        QCOMPARE(auth.cachedOAuthToken(), std::optional<QString>("gho_fresh"));
        QCOMPARE(
            *awaitTask(KeychainStore::load(QString::fromLatin1(GitHubAuthService::kOAuthTokenItem))).value,
            std::optional<QString>("gho_fresh"));
        QCOMPARE(auth.authError(), std::optional<QString>());
        QVERIFY(!auth.isAuthorizing());
        QVERIFY(!auth.hasOpenBrowserStep());
        QCOMPARE(authorizing.count(), 2);
        QCOMPARE(auth.authMethodDescription(), QStringLiteral("GitHub OAuth"));

        QVERIFY(lines.contains("startWebOAuth finished. isAuthenticated=1"));
        for (const QString& secret :
             {code, QStringLiteral("c0de%2B"), state, QStringLiteral("gho_fresh"), kClientSecret, kClientId})
            for (const QString& line : lines)
                QVERIFY2(!line.contains(secret), qPrintable(line));
    }

    void callbackChecks_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("token");
        const QString unexpected = QStringLiteral("Received an unexpected response from GitHub OAuth.");
        QTest::newRow("state differs in case") << "code=good&state=LOWER" << unexpected << "";
        QTest::newRow("no code") << "state={state}" << unexpected << "";
        QTest::newRow("code without value") << "code&state={state}" << unexpected << "";
        QTest::newRow("no state") << "code=good" << unexpected << "";
        QTest::newRow("first code wins") << "code=good&code=bad&state={state}"
                                         << ""
                                         << "gho_good";
        QTest::newRow("empty code is exchanged") << "code=&state={state}"
                                                 << "GitHub OAuth error: bad_verification_code"
                                                 << "";
    }
    void callbackChecks() {
        QFETCH(QString, query);
        QFETCH(QString, error);
        QFETCH(QString, token);
        GitHubAuthService auth;
        configure(auth);
        m_server->addAuthorizationCode(QStringLiteral("good"), QStringLiteral("gho_good"));
        if (query.contains("LOWER")) {
            m_browser->onOpen = [&auth](const QUrl& url) {
                auth.handleCallbackUrl(
                    QUrl("quorvel://oauth-callback?code=good&state=" + stateOf(url).toLower()));
            };
        } else {
            browserReturns(auth, query);
        }
        QVERIFY(awaitTask(auth.startWebOAuth()).ok());
        QCOMPARE(auth.authError().value_or(QString()), error);
        QCOMPARE(auth.cachedOAuthToken().value_or(QString()), token);
        QVERIFY(!auth.isAuthorizing());
        const bool exchanged = !m_server->requestsTo("POST", "/login/oauth/access_token").isEmpty();
        QCOMPARE(exchanged, error != "Received an unexpected response from GitHub OAuth.");
    }

    void exchangeReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("token");
        QTest::newRow("server error")
            << 500 << QByteArray(R"({"access_token":"gho_x"})") << "GitHub OAuth request failed."
            << "";
        QTest::newRow("token and error")
            << 200 << QByteArray(R"({"access_token":"gho_x","error":"odd"})") << ""
            << "gho_x";
        QTest::newRow("neither") << 200 << QByteArray(R"({"token_type":"bearer"})")
                                 << "GitHub OAuth error: unknown"
                                 << "";
        QTest::newRow("error only") << 200
                                    << QByteArray(
                                           R"({"error":"incorrect_client_credentials","access_token":null})")
                                    << "GitHub OAuth error: incorrect_client_credentials"
                                    << "";
        QTest::newRow("not json") << 200 << QByteArray("<html>") << "The data couldn't be read"
                                  << "";
        QTest::newRow("token not text")
            << 200 << QByteArray(R"({"access_token":5})") << "The data couldn't be read"
            << "";
    }
    void exchangeReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, token);
        GitHubAuthService auth;
        configure(auth);
        auth.setCachedOAuthToken(QStringLiteral("gho_earlier"));
        m_server->overrideReply("POST", "/login/oauth/access_token",
                                CannedReply::raw(status, body, "application/json"));
        browserReturns(auth, QStringLiteral("code=abc&state={state}"));
        QVERIFY(awaitTask(auth.startWebOAuth()).ok());
        if (!error.isEmpty())
            QVERIFY2(auth.authError().value_or(QString()).startsWith(error),
                     qPrintable(auth.authError().value_or("<none>")));
        QCOMPARE(auth.authError().has_value(), !error.isEmpty());
        QCOMPARE(auth.cachedOAuthToken().value_or(QString()),
                 token.isEmpty() ? QStringLiteral("gho_earlier") : token);
        QVERIFY(!auth.isAuthorizing());
    }

    // A token the Secret Service refuses is dropped: the earlier token stays, the store's error shows.
    void refusedKeychainSaveKeepsEarlierToken() {
        GitHubAuthService auth;
        configure(auth);
        auth.setCachedOAuthToken(QStringLiteral("gho_earlier"));
        m_server->overrideReply(
            "POST", "/login/oauth/access_token",
            CannedReply::raw(200, R"({"access_token":"gho\u0000cut"})", "application/json"));
        browserReturns(auth, QStringLiteral("code=abc&state={state}"));
        QVERIFY(awaitTask(auth.startWebOAuth()).ok());
        QCOMPARE(auth.cachedOAuthToken(), std::optional<QString>("gho_earlier"));
        QCOMPARE(auth.authError(), std::optional<QString>(KeychainError::encodingFailed().description()));
        QCOMPARE(
            *awaitTask(KeychainStore::load(QString::fromLatin1(GitHubAuthService::kOAuthTokenItem))).value,
            std::optional<QString>());
        QVERIFY(!auth.isAuthorizing());
    }

    void cancelEndsWithoutError() {
        GitHubAuthService auth;
        configure(auth);
        m_browser->onOpen = [&auth](const QUrl&) {
            QVERIFY(auth.hasOpenBrowserStep());
            auth.setAuthError(QStringLiteral("shown meanwhile"));
            auth.cancelWebOAuth();
        };
        QVERIFY(awaitTask(auth.startWebOAuth()).ok());
        QCOMPARE(auth.authError(), std::optional<QString>());
        QVERIFY(!auth.isAuthorizing());
        QVERIFY(!auth.hasOpenBrowserStep());
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(!auth.handleCallbackUrl(QUrl("quorvel://oauth-callback?code=late&state=x")));
    }

    void browserThatNeverReturnsTimesOut() {
        GitHubAuthService auth;
        configure(auth);
        auth.setBrowserStepTimeout(std::chrono::milliseconds(100));
        QVERIFY(awaitTask(auth.startWebOAuth()).ok());
        QCOMPARE(auth.authError(), std::optional<QString>("GitHub sign-in timed out. Please try again."));
        QVERIFY(!auth.isAuthorizing());
        QCOMPARE(auth.cachedOAuthToken(), std::optional<QString>());
    }

    // The service going away while the browser is open ends the sign-in quietly.
    void serviceGoneDuringBrowserStep() {
        auto* auth = new GitHubAuthService;
        configure(*auth);
        auth->startWebOAuth();
        QVERIFY(auth->hasOpenBrowserStep());
        delete auth;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the ended attempt goes
        QCOMPARE(m_browser->opened.size(), 1);
        QVERIFY(m_server->requests().isEmpty());
    }

    // A second start replaces the open browser step; the first ends without touching the state.
    void newerSignInReplacesOpenOne() {
        GitHubAuthService auth;
        configure(auth);
        m_server->addAuthorizationCode(QStringLiteral("second"), QStringLiteral("gho_second"));
        auth.startWebOAuth(); // waits in the browser
        QVERIFY(auth.isAuthorizing());
        QCOMPARE(m_browser->opened.size(), 1);
        browserReturns(auth, QStringLiteral("code=second&state={state}"));
        QVERIFY(awaitTask(auth.startWebOAuth()).ok());
        QCOMPARE(m_browser->opened.size(), 2);
        QVERIFY(stateOf(m_browser->opened[0]) != stateOf(m_browser->opened[1]));
        QCOMPARE(auth.cachedOAuthToken(), std::optional<QString>("gho_second"));
        QVERIFY(!auth.isAuthorizing());
        QCOMPARE(auth.authError(), std::optional<QString>());
    }
};

QUORVEL_TEST_MAIN(SignInTest)

} // namespace sign_in_test

#include "test_sign_in.moc"
