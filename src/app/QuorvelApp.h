#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace quorvel {

class AppDelegate;
class MenuBarViewModel;
class MonitoredRepoStore;
class SingleInstance;
class UpdaterViewModel;

// The running application: the delegate, the coordinator, the update bridge and the store of
// linked repositories, made in that order. It makes no windows: whoever shows them (the scenes)
// hands it a window opener. The coordinator's start routine runs once the event loop runs, after
// the delegate holds the notification service and tap handler.
class QuorvelApp : public QObject {
    Q_OBJECT
public:
    // None when the store of linked repositories cannot be opened; `error` then holds the
    // message to stop with ("Could not create ModelContainer: …"). The store file is left as it is.
    static std::unique_ptr<QuorvelApp> create(QString* error, const QString& storePath = QString());
    ~QuorvelApp() override;

    AppDelegate* delegate() const { return m_delegate; }
    MenuBarViewModel* coordinator() const { return m_coordinator; }
    UpdaterViewModel* updater() const { return m_updater; }
    MonitoredRepoStore* store() const { return m_store; }
    bool hasStarted() const { return m_started; }

    // Opens (or brings forward) a window by its identifier ("quorvel-board", "onboarding",
    // "settings"); false for an unknown one or while no opener is set.
    using WindowOpener = std::function<bool(const QString& id)>;
    void setWindowOpener(WindowOpener opener) { m_openWindow = std::move(opener); }
    bool openWindow(const QString& id) const { return m_openWindow && m_openWindow(id); }
    void openBoard() const;

    // A later launch of the app reaches this one: it opens the board; a "quorvel:" sign-in
    // callback goes to the GitHub sign-in first.
    void connectSingleInstance(SingleInstance* instance);
    void handleUrl(const QUrl& url);

signals:
    void started();

private:
    QuorvelApp() = default;
    void start();

    AppDelegate* m_delegate = nullptr;
    MenuBarViewModel* m_coordinator = nullptr;
    UpdaterViewModel* m_updater = nullptr;
    MonitoredRepoStore* m_store = nullptr;
    WindowOpener m_openWindow;
    bool m_started = false;
};

} // namespace quorvel
