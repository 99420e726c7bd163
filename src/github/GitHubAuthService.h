#pragma once

#include "github/GitHubEndpoints.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace quorvel {

class OAuthAttempt;

// The one holder of the GitHub credential: a pasted personal access token and an OAuth token
// from the browser sign-in, each mirrored from its Secret Service item ("github-pat",
// "github-oauth-token"). Runs the browser sign-in (authorization code with a state value): the
// default browser opens GitHub's authorize page, GitHub sends the browser to
// "quorvel://oauth-callback", the desktop starts `quorvel` with that URL, and the running instance
// hands it to handleCallbackUrl(). Main thread only.
class GitHubAuthService : public QObject {
    Q_OBJECT
public:
    static constexpr auto kPATItem = "github-pat";
    static constexpr auto kOAuthTokenItem = "github-oauth-token";
    static constexpr auto kRedirectUri = "quorvel://oauth-callback";
    static constexpr auto kCallbackScheme = "quorvel";
    static constexpr auto kScope = "repo read:user";
    // What the sign-in views say in a build without an OAuth app.
    static constexpr auto kWebOAuthUnavailable =
        "Browser sign-in is not available in this build of Quorvel: use a personal access token.";

    struct OAuthClient {
        QString clientId;
        QString clientSecret;
        // The OAuth app this build was made with.
        static OAuthClient fromBuild();
        // False for an empty or placeholder identifier: the browser sign-in is then unavailable.
        bool isConfigured() const;
    };

    // Removes the legacy preference "github-oauth-client-id". The tokens are read by
    // loadStoredTokens(), which the creator awaits before it relies on them.
    explicit GitHubAuthService(QObject* parent = nullptr);
    ~GitHubAuthService() override;

    // Reads both Secret Service items into the cached fields (none when missing or unreadable);
    // keyringState() then tells whether a token may be stored out of reach.
    QCoro::Task<void> loadStoredTokens();

    // Whether the stored tokens could be read at the last load.
    enum class KeyringState {
        readable,
        locked,   // an item is there, in a keyring left locked (its unlock prompt cancelled)
        noService // no keyring service runs
    };
    KeyringState keyringState() const { return m_keyringState; }
    void setKeyringState(KeyringState state);
    // The GitHub account the token in use was checked against ("octocat"), when known.
    std::optional<QString> accountLogin() const { return m_accountLogin; }

    std::optional<QString> cachedPAT() const { return m_cachedPAT; }
    void setCachedPAT(const std::optional<QString>& value);
    std::optional<QString> cachedOAuthToken() const { return m_cachedOAuthToken; }
    void setCachedOAuthToken(const std::optional<QString>& value);
    bool isAuthorizing() const { return m_isAuthorizing; }
    void setIsAuthorizing(bool value);
    std::optional<QString> authError() const { return m_authError; }
    void setAuthError(const std::optional<QString>& value);
    // A browser step is open and waiting for its callback.
    bool hasOpenBrowserStep() const { return !m_attempt.isNull(); }

    // Present when either token is present (an empty text counts).
    bool isAuthenticated() const { return m_cachedOAuthToken.has_value() || m_cachedPAT.has_value(); }
    // The OAuth token when present, else the personal access token.
    std::optional<QString> token() const { return m_cachedOAuthToken ? m_cachedOAuthToken : m_cachedPAT; }
    QString authMethodDescription() const;
    // What the sign-in views say while connected: "Connected as <login>" once GitHub named the
    // account, else "Connected via " and authMethodDescription().
    QString connectedText() const;

    // The browser sign-in. Never fails to its caller: the outcome shows in cachedOAuthToken(),
    // authError() and isAuthorizing().
    QCoro::Task<void> startWebOAuth();
    // A "quorvel://oauth-callback…" URL from the desktop. True when an open browser step took it.
    bool handleCallbackUrl(const QUrl& url);
    // Ends an open browser step as cancelled by the user.
    void cancelWebOAuth();

    // Checks a pasted personal access token with GitHub (one request for the signed-in user),
    // stores it, then mirrors it and clears authError() (the user is signed in now). Throws
    // GitHub's refusal (GitHubClientError) or the keychain's error; nothing is stored or
    // changed then.
    QCoro::Task<void> savePersonalAccessToken(QString token);
    // Deletes both items and clears both tokens and authError(), whatever the deletes do. Throws
    // the first delete's failure afterwards, so that the caller can say the item is still stored.
    QCoro::Task<void> signOut();

    // GitHub answered 401 to a request made with `token`: when it is still a cached token, it is
    // dropped from the cache (the Secret Service item stays until the user replaces or signs
    // out), so the account reads as not connected, and authError() says why. `gitHubMessage` is
    // the reply's "message", when it had one.
    void rejectToken(const QString& token, const QString& gitHubMessage);

    const GitHubEndpoints& endpoints() const { return m_endpoints; }
    // Ignored (false) unless both bases are acceptable (https, or http to a loopback address).
    bool setEndpoints(const GitHubEndpoints& endpoints);
    void setOAuthClient(const OAuthClient& client) { m_client = client; }
    // Whether this build can sign in through the browser (it was given an OAuth app).
    bool isWebOAuthAvailable() const { return m_client.isConfigured(); }
    // How long a browser step may wait for its callback.
    void setBrowserStepTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

signals:
    void cachedPATChanged();
    void cachedOAuthTokenChanged();
    void isAuthorizingChanged();
    void authErrorChanged();
    void browserStepChanged();
    void keyringStateChanged();
    void accountLoginChanged();

private:
    QCoro::Task<QString> exchangeCodeForToken(QString code);
    // The login of the account `token` belongs to; throws GitHub's refusal.
    QCoro::Task<QString> checkedLogin(QString token);
    void setAccountLogin(const std::optional<QString>& login);

    std::optional<QString> m_cachedPAT;
    std::optional<QString> m_cachedOAuthToken;
    bool m_isAuthorizing = false;
    std::optional<QString> m_authError;
    QPointer<OAuthAttempt> m_attempt;
    GitHubEndpoints m_endpoints;
    OAuthClient m_client = OAuthClient::fromBuild();
    std::chrono::milliseconds m_timeout = std::chrono::minutes(10);
    KeyringState m_keyringState = KeyringState::readable;
    std::optional<QString> m_accountLogin;
};

} // namespace quorvel
