#include "github/OAuthAttempt.h"

#include <utility>

namespace quorvel {

OAuthAttempt::OAuthAttempt(QString state, std::chrono::milliseconds timeout)
    : m_state(std::move(state)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { finish(Outcome::timedOut); });
    m_timer.start(timeout);
}

void OAuthAttempt::finish(Outcome outcome, const QUrl& callbackUrl) {
    if (isFinished() || outcome == Outcome::pending)
        return;
    m_timer.stop();
    m_outcome = outcome;
    m_callbackUrl = callbackUrl;
    emit finished();
}

} // namespace quorvel
