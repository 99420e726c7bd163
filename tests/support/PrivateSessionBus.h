#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

struct _GDBusConnection;

namespace quorvel::test {

// A D-Bus session bus of this test program's own, made the session bus of the process
// (DBUS_SESSION_BUS_ADDRESS) for as long as the object lives. Test programs that own a
// well-known name on the session bus (a notification server) use one, so that programs run in
// parallel on the suite's shared bus never meet. Create it before anything connects to the bus.
// The program outlives the bus: GLib's shared connection to it (Evolution Data Server's, dconf's)
// does not end the program with SIGTERM when the bus goes away, as it would by default.
class PrivateSessionBus {
public:
    enum class Keyring {
        none,
        unlocked,       // a gnome-keyring with an unlocked default collection ("login")
        noCollectionYet // a gnome-keyring as on a desktop that never made one
    };

    // With `withSecretService`, an unlocked gnome-keyring answers as the Secret Service on it,
    // keeping its files in a folder of its own.
    explicit PrivateSessionBus(bool withSecretService = false);
    // Only with `Services::onDemand` does the bus start installed services when they are asked
    // for (Evolution Data Server, for one); they inherit the environment of the moment the bus
    // starts (HOME, XDG folders, TZ).
    enum class Services { none, onDemand };
    explicit PrivateSessionBus(Keyring keyring, Services services = Services::none);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QByteArray address() const { return m_address; }

private:
    QTemporaryDir m_keyringHome;
    QProcess m_daemon;
    QByteArray m_address;
    QByteArray m_previousAddress;
    _GDBusConnection* m_glibConnection = nullptr;
};

} // namespace quorvel::test
