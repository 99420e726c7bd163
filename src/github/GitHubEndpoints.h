#pragma once

#include <QUrl>

namespace quorvel {

// Where GitHub is reached: the REST/GraphQL host and the web host that carries the OAuth pages.
// They default to GitHub's own hosts; tests point them at a server on 127.0.0.1.
struct GitHubEndpoints {
    QUrl api = QUrl(QStringLiteral("https://api.github.com"));
    QUrl web = QUrl(QStringLiteral("https://github.com"));

    bool operator==(const GitHubEndpoints&) const = default;

    // A base URL that may carry a token: https, or plain http only to a loopback address;
    // no user info, query or fragment.
    static bool isAcceptableBase(const QUrl& url);
    bool isAcceptable() const { return isAcceptableBase(api) && isAcceptableBase(web); }
};

// `base` with `encodedPath` (already percent-encoded, starting with "/", may carry a query)
// appended to its path.
QUrl joinedUrl(const QUrl& base, const QString& encodedPath);

} // namespace quorvel
