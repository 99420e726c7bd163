#pragma once

#include <QString>

namespace quorvel {

// The application's GitHub OAuth app, set when the app is built (never a user preference and
// never logged). An empty identifier means the browser sign-in is not available in this build.
struct GitHubOAuthConstants {
    static QString clientID();
    static QString clientSecret();
};

} // namespace quorvel
