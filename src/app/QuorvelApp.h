#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace quorvel {

class AppDelegate;
class ApplicationScenes;
class MenuBarViewModel;
class MonitoredRepoStore;
class SingleInstance;
class UpdaterViewModel;

// The running application: the delegate, the coordinator, the update bridge and the store of
// linked repositories, made in that order, and the windows. The coordinator's start routine runs
// once the event loop runs, after the delegate holds the notification service and tap handler.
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
    ApplicationScenes* scenes() const { return m_scenes; }
    bool hasStarted() const { return m_started; }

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
    ApplicationScenes* m_scenes = nullptr;
    bool m_started = false;
};

} // namespace quorvel
