#include "app/BrowserSignIn.h"

#include "app/UrlHandlerRegistration.h"
#include "github/GitHubAuthService.h"

#include <QPointer>

namespace quorvel {

QCoro::Task<void> signInWithBrowser(GitHubAuthService* auth, std::function<void(const QString&)> showNote) {
    QPointer<GitHubAuthService> service(auth);
    if (!service || !service->isWebOAuthAvailable())
        co_return;
    const QString note = co_await UrlHandlerRegistration::ensureRegistered();
    if (!note.isEmpty() && showNote)
        showNote(note);
    if (service)
        co_await service->startWebOAuth();
}

} // namespace quorvel
