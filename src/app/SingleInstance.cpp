#include "app/SingleInstance.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace quorvel {

namespace {

// A later launch sends one line: a JSON array of its arguments. The running instance answers
// "ok\n" once it has taken them.
constexpr qint64 kMaxMessageBytes = 64 * 1024;

} // namespace

QString SingleInstance::defaultServerName() {
    // The user's private runtime folder ($XDG_RUNTIME_DIR, else one Qt makes with mode 0700 and
    // checks is ours), never a shared folder where another user could answer in our place.
    const QString name = QStringLiteral("com.tavrik.Quorvel-%1").arg(::getuid());
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(runtime).filePath(name);
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isListening() const {
    return m_server && m_server->isListening();
}

bool SingleInstance::sendToRunningInstance(const QStringList& arguments, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
        answer += socket.readAll();
    }
    return answer.startsWith("ok");
}

bool SingleInstance::listen() {
    if (isListening())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    }
    // Someone answering on the name holds it. (Qt binds a private socket elsewhere and renames it
    // into place, which would silently take the name from a running instance: ask first.)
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
            for (const QJsonValue& value : document.array())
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
