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

GitHubEndpoints GitHubEndpoints::fromEnvironment(const QProcessEnvironment& environment) {
    GitHubEndpoints endpoints;
    const auto read = [&environment](const char* name, QUrl& target) {
        const QString value = environment.value(QString::fromLatin1(name)).trimmed();
        if (value.isEmpty())
            return;
        const QUrl url(value, QUrl::StrictMode);
        if (!isAcceptableBase(url)) {
            qWarning("%s ignored: only https, or http to this computer, is accepted", name);
            return;
        }
        target = url;
    };
    read("QUORVEL_GITHUB_API_URL", endpoints.api);
    read("QUORVEL_GITHUB_WEB_URL", endpoints.web);
    return endpoints;
}

const GitHubEndpoints& GitHubEndpoints::configured() {
    static const GitHubEndpoints endpoints = fromEnvironment(QProcessEnvironment::systemEnvironment());
    return endpoints;
}

QUrl joinedUrl(const QUrl& base, const QString& encodedPath) {
    QString text = base.toString(QUrl::FullyEncoded);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return QUrl(text + encodedPath, QUrl::StrictMode);
}

} // namespace quorvel
