#include "system/SharedNetwork.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QPointer>

namespace quorvel {

namespace {

QPointer<QNetworkAccessManager>& sharedManager() {
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

// Runs first thing in the application object's destructor. As one of its children the manager
// would be deleted only after the application has gone, while the manager's own network thread
// may still deliver an event through it, which crashes at exit.
void deleteSharedManager() {
    delete sharedManager().data();
}

} // namespace

QNetworkAccessManager* sharedNetworkAccessManager() {
    QPointer<QNetworkAccessManager>& manager = sharedManager();
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        qAddPostRoutine(deleteSharedManager);
    }
    return manager;
}

bool isHttpsOrLoopbackUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

bool isAcceptableServiceBase(const QUrl& url) {
    return !url.hasQuery() && !url.hasFragment() && isHttpsOrLoopbackUrl(url);
}

} // namespace quorvel
