#include "support/PrivateSessionBus.h"

namespace quorvel::test {

PrivateSessionBus::PrivateSessionBus()
    : m_previousAddress(qgetenv("DBUS_SESSION_BUS_ADDRESS")) {
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return;
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
    }
    m_address = m_daemon.readLine().trimmed();
    if (!m_address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
}

PrivateSessionBus::~PrivateSessionBus() {
    if (m_previousAddress.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousAddress);
    m_daemon.terminate();
    m_daemon.waitForFinished(3000);
}

} // namespace quorvel::test
