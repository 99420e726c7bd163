#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace quorvel {

class GitHubAuthService;

// The browser sign-in as Setup and Settings start it: first makes sure the desktop hands the
// "quorvel:" link back to this program (the sign-in cannot finish otherwise), passing what that
// had to say to `showNote` (only when it said something), then runs the service's sign-in. The
// outcome shows in the service's observable fields.
QCoro::Task<void> signInWithBrowser(GitHubAuthService* auth, std::function<void(const QString&)> showNote);

} // namespace quorvel
