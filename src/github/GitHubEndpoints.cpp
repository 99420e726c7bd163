#include "github/GitHubEndpoints.h"

#include "system/SharedNetwork.h"

namespace quorvel {

bool GitHubEndpoints::isAcceptableBase(const QUrl& url) {
    return isAcceptableServiceBase(url);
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
