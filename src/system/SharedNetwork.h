#pragma once

#include <QUrl>

class QNetworkAccessManager;

namespace quorvel {

// The process's one HTTP client, created on first use on the main thread and owned by the
// application object. Redirects are not followed: a redirect is a status like any other, and a
// bearer token never travels to a host it was not meant for.
QNetworkAccessManager* sharedNetworkAccessManager();

// Whether `url` is https, or plain http only to a loopback address (a test server), with a host
// and no user name or password in it.
bool isHttpsOrLoopbackUrl(const QUrl& url);

// Whether `url` may serve as the base of requests that carry a token: https or loopback as above,
// and no query or fragment.
bool isAcceptableServiceBase(const QUrl& url);

} // namespace quorvel
