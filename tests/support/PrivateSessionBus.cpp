// GIO first: it has a struct member named "signals".
#include <gio/gio.h>

#include "support/PrivateSessionBus.h"

namespace quorvel::test {

PrivateSessionBus::PrivateSessionBus(bool withSecretService)
    : PrivateSessionBus(withSecretService ? Keyring::unlocked : Keyring::none) {}

PrivateSessionBus::PrivateSessionBus(Keyring keyringState, Services services)
    : m_previousAddress(qgetenv("DBUS_SESSION_BUS_ADDRESS")) {
    QStringList arguments{QStringLiteral("--nofork"), QStringLiteral("--print-address=1")};
    if (services == Services::onDemand)
        arguments.prepend(QStringLiteral("--session"));
    else
        arguments.prepend(QStringLiteral("--config-file=") + qEnvironmentVariable("QUORVEL_SOURCE_DIR") +
                          QStringLiteral("/tests/support/session-bus-without-services.conf"));
    m_daemon.start(QStringLiteral("dbus-daemon"), arguments);
    if (!m_daemon.waitForStarted(5000))
        return;
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = m_daemon.readLine().trimmed();
    if (m_address.isEmpty())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
    // The libraries here share GLib's one connection to the session bus: made now, to this bus,
    // and held while it runs, it is theirs too.
    m_glibConnection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (m_glibConnection)
        g_dbus_connection_set_exit_on_close(m_glibConnection, FALSE);
    if (keyringState == Keyring::none)
        return;
    QProcess keyring;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_keyringHome.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_keyringHome.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_keyringHome.path());
    keyring.setProcessEnvironment(environment);
    // "--unlock" makes the "login" collection with the password read from standard input;
    // "--start" leaves the keyring without any collection.
    const bool unlock = keyringState == Keyring::unlocked;
    keyring.start(QStringLiteral("gnome-keyring-daemon"),
                  {unlock ? QStringLiteral("--unlock") : QStringLiteral("--start"),
                   QStringLiteral("--components=secrets")});
    if (keyring.waitForStarted(5000)) {
        if (unlock)
            keyring.write("test\n");
        keyring.closeWriteChannel();
        keyring.waitForFinished(10000); // it forks its daemon and returns
    }
}

PrivateSessionBus::~PrivateSessionBus() {
    if (m_previousAddress.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousAddress);
    // The keyring daemon leaves when its bus goes away.
    m_daemon.terminate();
    m_daemon.waitForFinished(3000);
    if (m_glibConnection)
        g_object_unref(m_glibConnection);
}

} // namespace quorvel::test
