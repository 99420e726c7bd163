#pragma once

#include <QProcessEnvironment>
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

    // GitHub's hosts, each replaced by QUORVEL_GITHUB_API_URL / QUORVEL_GITHUB_WEB_URL of
    // `environment` when that is an acceptable base; an unacceptable value is refused with a
    // warning and the default kept.
    static GitHubEndpoints fromEnvironment(const QProcessEnvironment& environment);
    // fromEnvironment of the process, read once, at the first call.
    static const GitHubEndpoints& configured();
};

// `base` with `encodedPath` (already percent-encoded, starting with "/", may carry a query)
// appended to its path.
QUrl joinedUrl(const QUrl& base, const QString& encodedPath);

} // namespace quorvel
