#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QLocalServer;

namespace quorvel {

// Keeps one running Quorvel per user. A later launch (the desktop starting `quorvel` with a
// "quorvel://oauth-callback?…" URL, or the user starting it again) hands its arguments to the
// running instance over a local socket only this user can reach, and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // A socket of this user's own: "com.tavrik.Quorvel-<uid>" in the user's private runtime folder.
    static QString defaultServerName();

    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Passes `arguments` to the running instance; true when it took them (this process should
    // then exit). Waits at most `timeoutMs` for it; used before the event loop runs.
    bool sendToRunningInstance(const QStringList& arguments, int timeoutMs = 3000);
    // Becomes the instance later launches reach. A socket left behind by a crashed instance is
    // replaced. False when the name cannot be taken.
    bool listen();
    bool isListening() const;

    static constexpr auto kUrlScheme = "quorvel";

signals:
    // Every argument list a later launch handed over, in order (possibly empty).
    void activated(const QStringList& arguments);
    // Each "quorvel:" URL among them.
    void urlReceived(const QUrl& url);

private:
    void onNewConnection();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};

} // namespace quorvel
