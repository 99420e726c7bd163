#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QDeadlineTimer;
class QLocalServer;

namespace quorvel {

// Keeps one running Quorvel per user. A later launch (the desktop starting `quorvel` with a
// "quorvel://oauth-callback?…" URL, or the user starting it again) hands its arguments to the
// running instance over a local socket only this user can reach, and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // A socket of this user's own: "com.tavrik.Quorvel-<uid>" in a folder only this user can
    // enter (see privateDirectory). Empty, with the reason logged, when there is no such folder.
    static QString defaultServerName();
    // $XDG_RUNTIME_DIR when it is a real folder owned by this user with mode 0700; else
    // "<tempDirectory or /tmp>/quorvel-<uid>", made with mode 0700 and checked the same way. Empty, with
    // the reason in `problem`, when neither is safe: another user could then answer in our place
    // or send us requests.
    static QString privateDirectory(const QString& runtimeDirectory, const QString& tempDirectory,
                                    QString* problem = nullptr);

    // With an empty name the guard is off: nothing is sent and nothing listens.
    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    bool isEnabled() const { return !m_serverName.isEmpty(); }

    enum class Start {
        running,    // this process is the instance (or the guard is off): go on
        handedOver, // the running instance took the arguments: exit
        busy,       // another instance holds the name but does not answer
    };
    // Hands `arguments` to the running instance, or becomes it. Of launches at the same instant
    // only the one that takes the lock listens; the others wait for it (at most `timeoutMs`, which
    // covers a running instance still starting up on a loaded machine) and hand over. Used before
    // the event loop runs.
    Start start(const QStringList& arguments, int timeoutMs = 20000);

    // Passes `arguments` to the running instance; true when it took them (this process should
    // then exit). Waits at most `timeoutMs` for it; used before the event loop runs.
    bool sendToRunningInstance(const QStringList& arguments, int timeoutMs = 3000);
    // Becomes the instance later launches reach: takes the lock, then the name. A socket left
    // behind by a crashed instance is replaced. False when another process holds the lock or the
    // name cannot be taken.
    bool listen();
    bool isListening() const;

    static constexpr auto kUrlScheme = "quorvel";

signals:
    // Every argument list a later launch handed over, in order (possibly empty).
    void activated(const QStringList& arguments);
    // Each "quorvel:" URL among them.
    void urlReceived(const QUrl& url);

private:
    enum class HandOver { nobodyListens, taken, notTaken };
    // Connects (waiting `connectMs`), sends `arguments` once and waits for the answer until
    // `answerBy`.
    HandOver handOver(const QStringList& arguments, int connectMs, const QDeadlineTimer& answerBy);
    void onNewConnection();
    // An exclusive flock on "<server name>.lock", held until this object goes; without waiting.
    bool tryLock();

    QString m_serverName;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
};

} // namespace quorvel
