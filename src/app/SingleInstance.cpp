#include "app/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

Q_LOGGING_CATEGORY(lcSingleInstance, "com.tavrik.Quorvel.SingleInstance")

namespace {

// A later launch sends one line: a JSON array of its arguments. The running instance answers
// "ok\n" once it has taken them.
constexpr qint64 kMaxMessageBytes = 64 * 1024;

// Why `path` is not a folder only this user can enter, or empty when it is one. The link itself is
// looked at, never followed.
QString privateFolderProblem(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (info.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to user %2").arg(path).arg(info.st_uid);
    if ((info.st_mode & 07777) != 0700)
        return QStringLiteral("%1 has mode %2, not 0700")
            .arg(path)
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return {};
}

// The user on the other end of a connected local socket, when the system tells.
std::optional<uid_t> peerUser(qintptr descriptor) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

bool peerIsThisUser(const QLocalSocket& socket) {
    return peerUser(socket.socketDescriptor()) == ::geteuid();
}

} // namespace

QString SingleInstance::privateDirectory(const QString& runtimeDirectory, const QString& tempDirectory,
                                         QString* problem) {
    QStringList problems;
    if (!runtimeDirectory.isEmpty() && QDir::isRelativePath(runtimeDirectory)) {
        problems.append(QStringLiteral("XDG_RUNTIME_DIR %1 is not an absolute path").arg(runtimeDirectory));
    } else if (!runtimeDirectory.isEmpty()) {
        const QString why = privateFolderProblem(runtimeDirectory);
        if (why.isEmpty())
            return runtimeDirectory;
        problems.append(QStringLiteral("XDG_RUNTIME_DIR ") + why);
    } else {
        problems.append(QStringLiteral("XDG_RUNTIME_DIR is not set"));
    }
    // A temporary folder that does not exist (QDir::tempPath is then empty) or is relative: /tmp.
    const QString base = QDir::isAbsolutePath(tempDirectory) ? tempDirectory : QStringLiteral("/tmp");
    const QString fallback = QDir(base).filePath(QStringLiteral("quorvel-%1").arg(::geteuid()));
    // An existing entry is never changed: only its checks below decide.
    if (::mkdir(QFile::encodeName(fallback).constData(), 0700) != 0 && errno != EEXIST) {
        problems.append(
            QStringLiteral("cannot make %1: %2").arg(fallback, QString::fromLocal8Bit(std::strerror(errno))));
    } else {
        const QString why = privateFolderProblem(fallback);
        if (why.isEmpty())
            return fallback;
        problems.append(why);
    }
    if (problem)
        *problem = problems.join(QStringLiteral("; "));
    return {};
}

QString SingleInstance::defaultServerName() {
    QString problem;
    const QString folder =
        privateDirectory(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), &problem);
    if (folder.isEmpty()) {
        qCWarning(lcSingleInstance).noquote()
            << "no private folder for the single-instance socket (" + problem +
                   "); running without it, so a later launch starts another instance";
        return {};
    }
    return QDir(folder).filePath(QStringLiteral("com.tavrik.Quorvel-%1").arg(::getuid()));
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName)) {}

SingleInstance::~SingleInstance() {
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool SingleInstance::tryLock() {
    if (m_lockFd >= 0)
        return true;
    // A name that is not a path has no private folder to lock in (tests hand in such names).
    if (!QDir::isAbsolutePath(m_serverName))
        return true;
    // Close-on-exec: an agent started from a terminal must not keep the lock after the app is gone.
    const int fd = ::open(QFile::encodeName(m_serverName + QStringLiteral(".lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcSingleInstance) << "cannot open the single-instance lock:" << std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

SingleInstance::Start SingleInstance::start(const QStringList& arguments, int timeoutMs) {
    if (!isEnabled())
        return Start::running;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Once connected, the running instance may still be starting up (it listens before its
        // event loop runs): wait for its answer on that one connection. Giving up and sending again
        // would hand the same arguments over twice.
        switch (handOver(arguments, 200, deadline)) {
        case HandOver::taken:
            return Start::handedOver;
        case HandOver::notTaken:
            return Start::busy;
        case HandOver::nobodyListens:
            break;
        }
        if (tryLock()) {
            if (!listen())
                qCWarning(lcSingleInstance) << "cannot listen for later launches";
            return Start::running;
        }
        // Another launch holds the lock and is about to listen.
        if (deadline.hasExpired())
            return Start::busy;
        QThread::msleep(50);
    }
}

bool SingleInstance::isListening() const {
    return m_server && m_server->isListening();
}

bool SingleInstance::sendToRunningInstance(const QStringList& arguments, int timeoutMs) {
    return handOver(arguments, timeoutMs, QDeadlineTimer(timeoutMs)) == HandOver::taken;
}

SingleInstance::HandOver SingleInstance::handOver(const QStringList& arguments, int connectMs,
                                                  const QDeadlineTimer& answerBy) {
    if (!isEnabled())
        return HandOver::nobodyListens;
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(connectMs))
        return HandOver::nobodyListens;
    // The folder keeps other users out; a server of another user's (a name handed in from
    // elsewhere) gets nothing.
    if (!peerIsThisUser(socket)) {
        qCWarning(lcSingleInstance) << "the single-instance socket" << m_serverName
                                    << "belongs to another user";
        return HandOver::notTaken;
    }
    socket.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n');
    const auto remainingMs = [&answerBy] { return int(std::max<qint64>(answerBy.remainingTime(), 1)); };
    if (!socket.waitForBytesWritten(remainingMs()))
        return HandOver::notTaken;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (answerBy.hasExpired() || !socket.waitForReadyRead(remainingMs()))
            return HandOver::notTaken;
        answer += socket.readAll();
    }
    return answer.startsWith("ok") ? HandOver::taken : HandOver::notTaken;
}

bool SingleInstance::listen() {
    if (isListening())
        return true;
    if (!isEnabled() || !tryLock())
        return false;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    }
    // Someone answering on the name holds it (an instance older than the lock). Qt binds a private
    // socket elsewhere and renames it into place, which would silently take the name from a
    // running instance: ask first.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(500))
        return false;
    if (m_server->listen(m_serverName))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // Nobody answered: a crashed instance left its socket behind.
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            qCWarning(lcSingleInstance) << "refused a connection from another user";
            socket->abort();
            continue;
        }
        socket->setProperty("received", QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QByteArray received = socket->property("received").toByteArray() + socket->readAll();
            if (received.size() > kMaxMessageBytes) {
                socket->abort();
                return;
            }
            const qsizetype end = received.indexOf('\n');
            if (end < 0) {
                socket->setProperty("received", received);
                return;
            }
            const QJsonDocument document = QJsonDocument::fromJson(received.left(end));
            socket->setProperty("received", QByteArray());
            if (!document.isArray()) {
                socket->abort();
                return;
            }
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            QStringList arguments;
            const QJsonArray values = document.array();
            for (const QJsonValue& value : values)
                arguments.append(value.toString());
            emit activated(arguments);
            for (const QString& argument : arguments) {
                const QUrl url(argument, QUrl::StrictMode);
                if (url.isValid() && url.scheme() == QLatin1String(kUrlScheme))
                    emit urlReceived(url);
            }
        });
    }
}

} // namespace quorvel
