#include "github/GitHubOAuthConstants.h"

#ifndef QUORVEL_GITHUB_CLIENT_ID
#define QUORVEL_GITHUB_CLIENT_ID ""
#endif
#ifndef QUORVEL_GITHUB_CLIENT_SECRET
#define QUORVEL_GITHUB_CLIENT_SECRET ""
#endif

namespace quorvel {

QString GitHubOAuthConstants::clientID() {
    return QStringLiteral(QUORVEL_GITHUB_CLIENT_ID);
}

QString GitHubOAuthConstants::clientSecret() {
    return QStringLiteral(QUORVEL_GITHUB_CLIENT_SECRET);
}

} // namespace quorvel
