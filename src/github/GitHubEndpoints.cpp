#include "github/GitHubEndpoints.h"

#include <QHostAddress>

namespace quorvel {

bool GitHubEndpoints::isAcceptableBase(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QUrl joinedUrl(const QUrl& base, const QString& encodedPath) {
    QString text = base.toString(QUrl::FullyEncoded);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return QUrl(text + encodedPath, QUrl::StrictMode);
}

} // namespace quorvel
