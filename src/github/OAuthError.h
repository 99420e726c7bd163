#pragma once

#include "github/GitHubError.h"

namespace quorvel {

// A failed browser sign-in.
class OAuthError : public GitHubClientError {
public:
    enum class Kind { apiError, invalidResponse, httpError, browserUnavailable, timedOut };

    static OAuthError apiError(const QString& message) {
        return OAuthError(Kind::apiError, QStringLiteral("GitHub OAuth error: ") + message);
    }
    static OAuthError invalidResponse() {
        return OAuthError(Kind::invalidResponse,
                          QStringLiteral("Received an unexpected response from GitHub OAuth."));
    }
    static OAuthError httpError() {
        return OAuthError(Kind::httpError, QStringLiteral("GitHub OAuth request failed."));
    }
    // No browser could be opened for the sign-in page.
    static OAuthError browserUnavailable() {
        return OAuthError(Kind::browserUnavailable,
                          QStringLiteral("Could not open a web browser for GitHub sign-in."));
    }
    // The browser never came back with the sign-in.
    static OAuthError timedOut() {
        return OAuthError(Kind::timedOut, QStringLiteral("GitHub sign-in timed out. Please try again."));
    }

    Kind kind() const { return m_kind; }

private:
    OAuthError(Kind kind, const QString& description)
        : GitHubClientError(description)
        , m_kind(kind) {}
    Kind m_kind;
};

} // namespace quorvel
