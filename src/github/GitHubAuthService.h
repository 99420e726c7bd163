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

    // Reads both Secret Service items into the cached fields (none when missing or unreadable).
    QCoro::Task<void> loadStoredTokens();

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

    // The browser sign-in. Never fails to its caller: the outcome shows in cachedOAuthToken(),
    // authError() and isAuthorizing().
    QCoro::Task<void> startWebOAuth();
    // A "quorvel://oauth-callback…" URL from the desktop. True when an open browser step took it.
    bool handleCallbackUrl(const QUrl& url);
    // Ends an open browser step as cancelled by the user.
    void cancelWebOAuth();

    // Stores a pasted personal access token, then mirrors it and clears authError() (the user
    // is signed in now). Throws the keychain's error; nothing changes then.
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

private:
    QCoro::Task<QString> exchangeCodeForToken(QString code);

    std::optional<QString> m_cachedPAT;
    std::optional<QString> m_cachedOAuthToken;
    bool m_isAuthorizing = false;
    std::optional<QString> m_authError;
    QPointer<OAuthAttempt> m_attempt;
    GitHubEndpoints m_endpoints;
    OAuthClient m_client = OAuthClient::fromBuild();
    std::chrono::milliseconds m_timeout = std::chrono::minutes(10);
};

} // namespace quorvel
