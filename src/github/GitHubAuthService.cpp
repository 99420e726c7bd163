#include "github/GitHubAuthService.h"

#include "github/AccessTokenResponse.h"
#include "github/GitHubError.h"
#include "github/GitHubOAuthConstants.h"
#include "github/GitHubRest.h"
#include "github/NetworkAccess.h"
#include "github/OAuthAttempt.h"
#include "github/OAuthError.h"
#include "model/JsonCoding.h"
#include "system/KeychainStore.h"
#include "system/LogText.h"
#include "system/Logging.h"
#include "system/Preferences.h"

#include <QDesktopServices>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QUuid>

#include <QCoro/QCoroSignal>

#include <memory>

namespace quorvel {

namespace {

// Log form of an address: every query value replaced, so no state, code or client identifier
// reaches the log.
QByteArray redacted(const QUrl& url) {
    const QUrl base = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment | QUrl::RemoveQuery);
    QString text = base.toString(QUrl::FullyEncoded);
    if (url.hasQuery()) {
        QStringList items;
        for (const QString& item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
            const QString name = item.section(QLatin1Char('='), 0, 0);
            items.append(item.contains(QLatin1Char('=')) ? name + QStringLiteral("=<private>") : name);
        }
        text += QLatin1Char('?') + items.join(QLatin1Char('&'));
    }
    return text.toUtf8();
}

// The value of the first query item named exactly `name`: none when there is no such item or
// it was written without "=".
std::optional<QString> firstQueryValue(const QUrl& url, const QString& name) {
    if (!url.hasQuery())
        return std::nullopt;
    for (const QString& item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        const QString itemName = QUrl::fromPercentEncoding((eq < 0 ? item : item.left(eq)).toUtf8());
        if (itemName != name)
            continue;
        if (eq < 0)
            return std::nullopt;
        return QUrl::fromPercentEncoding(item.mid(eq + 1).toUtf8());
    }
    return std::nullopt;
}

QByteArray formValue(const QString& value) {
    return QUrl::toPercentEncoding(value);
}

} // namespace

GitHubAuthService::OAuthClient GitHubAuthService::OAuthClient::fromBuild() {
    return {GitHubOAuthConstants::clientID(), GitHubOAuthConstants::clientSecret()};
}

bool GitHubAuthService::OAuthClient::isConfigured() const {
    return !clientId.isEmpty() && clientId != QLatin1String("YOUR_CLIENT_ID_HERE");
}

GitHubAuthService::GitHubAuthService(QObject* parent)
    : QObject(parent)
    , m_endpoints(GitHubEndpoints::configured()) {
    Preferences().remove(QStringLiteral("github-oauth-client-id"));
}

GitHubAuthService::~GitHubAuthService() {
    if (m_attempt)
        m_attempt->finish(OAuthAttempt::Outcome::abandoned);
}

QCoro::Task<void> GitHubAuthService::loadStoredTokens() {
    QPointer<GitHubAuthService> self(this);
    // (Arguments of co_await calls are named values: GCC 12 mishandles temporaries there.)
    const QString patItem = QString::fromLatin1(kPATItem);
    const QString oauthItem = QString::fromLatin1(kOAuthTokenItem);
    const KeychainStore::ReadResult pat = co_await KeychainStore::read(patItem);
    if (!self)
        co_return;
    setCachedPAT(pat.value);
    const KeychainStore::ReadResult oauth = co_await KeychainStore::read(oauthItem);
    if (!self)
        co_return;
    setCachedOAuthToken(oauth.value);
    using Status = KeychainStore::ReadResult::Status;
    if (pat.status == Status::locked || oauth.status == Status::locked)
        setKeyringState(KeyringState::locked);
    else if (pat.status == Status::noService && oauth.status == Status::noService)
        setKeyringState(KeyringState::noService);
    else
        setKeyringState(KeyringState::readable);
}

void GitHubAuthService::setKeyringState(KeyringState state) {
    if (m_keyringState == state)
        return;
    m_keyringState = state;
    emit keyringStateChanged();
}

void GitHubAuthService::setAccountLogin(const std::optional<QString>& login) {
    if (m_accountLogin == login)
        return;
    m_accountLogin = login;
    emit accountLoginChanged();
}

void GitHubAuthService::setCachedPAT(const std::optional<QString>& value) {
    if (m_cachedPAT == value)
        return;
    m_cachedPAT = value;
    setAccountLogin(std::nullopt);
    emit cachedPATChanged();
}

void GitHubAuthService::setCachedOAuthToken(const std::optional<QString>& value) {
    if (m_cachedOAuthToken == value)
        return;
    m_cachedOAuthToken = value;
    setAccountLogin(std::nullopt);
    emit cachedOAuthTokenChanged();
}

void GitHubAuthService::setIsAuthorizing(bool value) {
    if (m_isAuthorizing == value)
        return;
    m_isAuthorizing = value;
    emit isAuthorizingChanged();
}

void GitHubAuthService::setAuthError(const std::optional<QString>& value) {
    if (m_authError == value)
        return;
    m_authError = value;
    emit authErrorChanged();
}

QString GitHubAuthService::authMethodDescription() const {
    if (m_cachedOAuthToken)
        return QStringLiteral("GitHub OAuth");
    if (m_cachedPAT)
        return QStringLiteral("Personal Access Token");
    return QStringLiteral("Not connected");
}

QString GitHubAuthService::connectedText() const {
    if (m_accountLogin)
        return QStringLiteral("Connected as ") + *m_accountLogin;
    return QStringLiteral("Connected via ") + authMethodDescription();
}

bool GitHubAuthService::setEndpoints(const GitHubEndpoints& endpoints) {
    if (!endpoints.isAcceptable())
        return false;
    m_endpoints = endpoints;
    return true;
}

bool GitHubAuthService::handleCallbackUrl(const QUrl& url) {
    if (!m_attempt || url.scheme() != QLatin1String(kCallbackScheme))
        return false;
    m_attempt->finish(OAuthAttempt::Outcome::callback, url);
    return true;
}

void GitHubAuthService::cancelWebOAuth() {
    if (m_attempt)
        m_attempt->finish(OAuthAttempt::Outcome::cancelled);
}

QCoro::Task<void> GitHubAuthService::startWebOAuth() {
    QPointer<GitHubAuthService> self(this);
    qCInfo(lcGitHubAuth, "startWebOAuth called");
    if (!m_client.isConfigured()) {
        qCWarning(lcGitHubAuth, "Client ID is placeholder — not configured");
        setAuthError(QString::fromLatin1(kWebOAuthUnavailable));
        co_return;
    }
    qCInfo(lcGitHubAuth, "Client ID: <private>");
    setIsAuthorizing(true);
    setAuthError(std::nullopt);

    const QString state = uuidText(QUuid::createUuid());
    QUrl authorizeUrl = joinedUrl(m_endpoints.web, QStringLiteral("/login/oauth/authorize"));
    QUrlQuery query;
    query.setQueryItems({{QStringLiteral("client_id"), m_client.clientId},
                         {QStringLiteral("redirect_uri"), QString::fromLatin1(kRedirectUri)},
                         {QStringLiteral("scope"), QString::fromLatin1(kScope)},
                         {QStringLiteral("state"), state}});
    authorizeUrl.setQuery(query);
    if (!authorizeUrl.isValid() || !GitHubEndpoints::isAcceptableBase(m_endpoints.web)) {
        qCWarning(lcGitHubAuth, "Failed to build authorization URL");
        setAuthError(QStringLiteral("Failed to build authorization URL."));
        setIsAuthorizing(false);
        co_return;
    }
    qCInfo(lcGitHubAuth, "Auth URL: %s", redacted(authorizeUrl).constData());

    // A newer sign-in replaces an open one; the older one ends without touching the state.
    if (m_attempt)
        m_attempt->finish(OAuthAttempt::Outcome::superseded);
    std::unique_ptr<OAuthAttempt, void (*)(OAuthAttempt*)> attempt(new OAuthAttempt(state, m_timeout),
                                                                   [](OAuthAttempt* a) { a->deleteLater(); });
    m_attempt = attempt.get();
    emit browserStepChanged();

    const auto closeBrowserStep = [&] {
        if (m_attempt == attempt.get()) {
            m_attempt = nullptr;
            emit browserStepChanged();
        }
    };

    std::optional<QString> failure;
    bool cancelled = false;
    try {
        qCInfo(lcGitHubAuth, "Opening the browser for sign-in");
        const bool opened = QDesktopServices::openUrl(authorizeUrl);
        qCInfo(lcGitHubAuth, "Browser opened: %d", int(opened));
        if (!opened) {
            qCWarning(lcGitHubAuth, "Browser sign-in callback error: %s",
                      qUtf8Printable(OAuthError::browserUnavailable().description()));
            throw OAuthError::browserUnavailable();
        }
        if (!attempt->isFinished())
            co_await qCoro(attempt.get(), &OAuthAttempt::finished);
        switch (attempt->outcome()) {
        case OAuthAttempt::Outcome::abandoned:
            co_return; // the service is gone
        case OAuthAttempt::Outcome::superseded:
            qCInfo(lcGitHubAuth, "Browser sign-in replaced by a newer one");
            co_return;
        case OAuthAttempt::Outcome::cancelled:
            cancelled = true;
            break;
        case OAuthAttempt::Outcome::timedOut:
            qCWarning(lcGitHubAuth, "Browser sign-in callback error: %s",
                      qUtf8Printable(OAuthError::timedOut().description()));
            throw OAuthError::timedOut();
        case OAuthAttempt::Outcome::pending:
        case OAuthAttempt::Outcome::callback:
            break;
        }
        if (!cancelled) {
            const QUrl callback = attempt->callbackUrl();
            qCInfo(lcGitHubAuth, "Browser sign-in callback URL: %s", redacted(callback).constData());
            closeBrowserStep();
            qCInfo(lcGitHubAuth, "Callback URL received: %s", redacted(callback).constData());
            const std::optional<QString> code = firstQueryValue(callback, QStringLiteral("code"));
            const std::optional<QString> returnedState = firstQueryValue(callback, QStringLiteral("state"));
            if (!code || !returnedState || *returnedState != attempt->state()) {
                qCWarning(lcGitHubAuth, "Invalid callback URL — missing code or state mismatch");
                throw OAuthError::invalidResponse();
            }
            qCInfo(lcGitHubAuth, "Got authorization code, exchanging for token...");
            const QString token = co_await exchangeCodeForToken(*code);
            if (!self)
                co_return;
            const QString oauthItem = QString::fromLatin1(kOAuthTokenItem);
            co_await KeychainStore::save(oauthItem, token);
            if (!self)
                co_return;
            setCachedOAuthToken(token);
            qCInfo(lcGitHubAuth, "Token saved to keychain successfully");
            setAuthError(std::nullopt);
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (cancelled) {
        qCInfo(lcGitHubAuth, "User cancelled login");
        setAuthError(std::nullopt);
    } else if (failure) {
        qCWarning(lcGitHubAuth, "OAuth error: %s", qUtf8Printable(logText(*failure)));
        setAuthError(failure);
    }
    closeBrowserStep();
    setIsAuthorizing(false);
    qCInfo(lcGitHubAuth, "startWebOAuth finished. isAuthenticated=%d", int(isAuthenticated()));
}

QCoro::Task<QString> GitHubAuthService::exchangeCodeForToken(QString code) {
    QNetworkRequest request(joinedUrl(m_endpoints.web, QStringLiteral("/login/oauth/access_token")));
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", "Quorvel");
    const QByteArray body =
        "client_id=" + formValue(m_client.clientId) + "&client_secret=" + formValue(m_client.clientSecret) +
        "&code=" + formValue(code) + "&redirect_uri=" + formValue(QString::fromLatin1(kRedirectUri));
    const QByteArray verb("POST");
    const HttpReply reply = co_await sendHttpRequest(request, verb, body);
    if (reply.status < 200 || reply.status > 299)
        throw OAuthError::httpError();
    const AccessTokenResponse response = AccessTokenResponse::decode(reply.body);
    if (response.accessToken)
        co_return *response.accessToken;
    throw OAuthError::apiError(response.error.value_or(QStringLiteral("unknown")));
}

QCoro::Task<QString> GitHubAuthService::checkedLogin(QString token) {
    QNetworkRequest request(joinedUrl(m_endpoints.api, QStringLiteral("/user")));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Accept", "application/vnd.github+json");
    request.setRawHeader("X-GitHub-Api-Version", "2022-11-28");
    request.setRawHeader("User-Agent", "Quorvel");
    const QByteArray verb("GET");
    const QByteArray noBody;
    const HttpReply reply = co_await sendHttpRequest(request, verb, noBody);
    const QString message = rest::apiErrorMessage(reply.body).value_or(QString());
    if (reply.status == 401)
        throw GitHubClientError(
            message.isEmpty()
                ? QStringLiteral("GitHub did not accept this token (HTTP 401).")
                : QStringLiteral("GitHub did not accept this token (HTTP 401, %1).").arg(message));
    if (reply.status != 200)
        throw GitHubClientError(
            message.isEmpty()
                ? QStringLiteral("GitHub could not check this token (HTTP %1).").arg(reply.status)
                : QStringLiteral("GitHub could not check this token (HTTP %1, %2).")
                      .arg(reply.status)
                      .arg(message));
    const QJsonValue login = rest::parseJson(reply.body).object().value(QStringLiteral("login"));
    if (!login.isString() || login.toString().isEmpty())
        throw GitHubClientError(QStringLiteral("GitHub's answer to the token check named no account."));
    co_return login.toString();
}

QCoro::Task<void> GitHubAuthService::savePersonalAccessToken(QString token) {
    QPointer<GitHubAuthService> self(this);
    // A made-up token would read "Connected" until the first poll is refused: it is checked first.
    const QString login = co_await checkedLogin(token);
    if (!self)
        co_return;
    const QString patItem = QString::fromLatin1(kPATItem);
    co_await KeychainStore::save(patItem, token);
    if (!self)
        co_return;
    setCachedPAT(token);
    setAccountLogin(login);
    // A red line left by an earlier attempt (or a refused token) no longer holds.
    setAuthError(std::nullopt);
}

void GitHubAuthService::rejectToken(const QString& token, const QString& gitHubMessage) {
    const QString detail =
        gitHubMessage.isEmpty() ? QStringLiteral("HTTP 401") : QStringLiteral("HTTP 401, ") + gitHubMessage;
    if (m_cachedOAuthToken == token) {
        qCWarning(lcGitHubAuth, "GitHub refused the OAuth token");
        setCachedOAuthToken(std::nullopt);
        setAuthError(QStringLiteral("GitHub did not accept the token of the browser sign-in (%1). Sign in "
                                    "again.")
                         .arg(detail));
    } else if (m_cachedPAT == token) {
        qCWarning(lcGitHubAuth, "GitHub refused the personal access token");
        setCachedPAT(std::nullopt);
        setAuthError(QStringLiteral("GitHub did not accept the personal access token (%1). Save a valid "
                                    "token.")
                         .arg(detail));
    }
}

QCoro::Task<void> GitHubAuthService::signOut() {
    QPointer<GitHubAuthService> self(this);
    std::exception_ptr failure;
    // A named array, not a braced list: the loop runs across co_await.
    const char* const items[] = {kPATItem, kOAuthTokenItem};
    for (const char* item : items) {
        try {
            const QString itemName = QString::fromLatin1(item);
            co_await KeychainStore::remove(itemName);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        if (!self)
            co_return;
        // Signed out in this session even when the item stays: the failure is reported below.
        if (qstrcmp(item, kPATItem) == 0)
            setCachedPAT(std::nullopt);
        else
            setCachedOAuthToken(std::nullopt);
    }
    setAuthError(std::nullopt);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quorvel
