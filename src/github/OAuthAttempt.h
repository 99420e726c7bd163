#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>

namespace quorvel {

// One open browser step of the sign-in: the state it was started with, and how it ended.
// It ends exactly once: with a callback URL, cancelled, timed out, replaced by a newer
// attempt, or abandoned because the sign-in service went away.
class OAuthAttempt : public QObject {
    Q_OBJECT
public:
    enum class Outcome { pending, callback, cancelled, timedOut, superseded, abandoned };

    OAuthAttempt(QString state, std::chrono::milliseconds timeout);

    const QString& state() const { return m_state; }
    Outcome outcome() const { return m_outcome; }
    bool isFinished() const { return m_outcome != Outcome::pending; }
    const QUrl& callbackUrl() const { return m_callbackUrl; }

    void finish(Outcome outcome, const QUrl& callbackUrl = {});

signals:
    void finished();

private:
    QString m_state;
    Outcome m_outcome = Outcome::pending;
    QUrl m_callbackUrl;
    QTimer m_timer;
};

} // namespace quorvel
