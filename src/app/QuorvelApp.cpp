#include "app/QuorvelApp.h"

#include "app/AnalyticsHttpTransport.h"
#include "app/AppDelegate.h"
#include "app/ApplicationScenes.h"
#include "app/MenuBarViewModel.h"
#include "app/SingleInstance.h"
#include "app/UpdaterViewModel.h"
#include "github/GitHubAuthService.h"
#include "github/NetworkAccess.h"
#include "system/AnalyticsClient.h"
#include "system/AnalyticsStartup.h"
#include "system/MonitoredRepoStore.h"

#include <QTimer>

namespace quorvel {

std::unique_ptr<QuorvelApp> QuorvelApp::create(QString* error, const QString& storePath) {
    std::unique_ptr<QuorvelApp> app(new QuorvelApp());
    app->m_delegate = new AppDelegate(app.get());
    app->m_coordinator = new MenuBarViewModel(app.get());
    app->m_updater = new UpdaterViewModel(app->m_coordinator->preferences(), QString(), app.get());
    app->m_store = storePath.isEmpty() ? new MonitoredRepoStore(app.get())
                                       : new MonitoredRepoStore(storePath, app.get());
    if (const auto failure = app->m_store->open()) {
        if (error)
            *error = QStringLiteral("Could not create ModelContainer: ") + failure->description();
        return nullptr;
    }
    // Usage analytics: sends "App.Launched" (nothing leaves the machine unless the build names an
    // endpoint).
    AnalyticsClient::shared().setTransport(analyticsHttpTransport(sharedNetworkAccessManager()));
    configureAnalytics();

    app->m_scenes = new ApplicationScenes(app->m_coordinator, app->m_updater, app->m_delegate, app.get());
    app->m_scenes->openWindow(QLatin1String(ApplicationScenes::kBoardId));
    connect(app->m_coordinator, &MenuBarViewModel::boardRequested, app.get(),
            [raw = app.get()] { raw->m_scenes->openWindow(QLatin1String(ApplicationScenes::kBoardId)); });
    QTimer::singleShot(0, app.get(), &QuorvelApp::start);
    return app;
}

QuorvelApp::~QuorvelApp() {
    delete m_scenes; // windows first: they look at the coordinator
    m_scenes = nullptr;
}

void QuorvelApp::start() {
    if (m_started)
        return;
    m_started = true;
    m_delegate->setNotificationService(m_coordinator->notificationService());
    m_delegate->onNotificationTapped = AppDelegate::routeNotificationTap(
        m_coordinator, [this] { m_scenes->openWindow(QLatin1String(ApplicationScenes::kBoardId)); });
    m_coordinator->startServices(m_store);
    emit started();
}

void QuorvelApp::connectSingleInstance(SingleInstance* instance) {
    connect(instance, &SingleInstance::urlReceived, this, &QuorvelApp::handleUrl);
    connect(instance, &SingleInstance::activated, this, [this](const QStringList& arguments) {
        const bool carriesUrl = std::any_of(arguments.begin(), arguments.end(), [](const QString& a) {
            return a.startsWith(QLatin1String(SingleInstance::kUrlScheme) + QLatin1Char(':'));
        });
        if (!carriesUrl)
            m_scenes->openWindow(QLatin1String(ApplicationScenes::kBoardId));
    });
}

void QuorvelApp::handleUrl(const QUrl& url) {
    if (url.host() == QLatin1String("oauth-callback"))
        m_coordinator->gitHubAuthService()->handleCallbackUrl(url);
    m_scenes->openWindow(QLatin1String(ApplicationScenes::kBoardId));
}

} // namespace quorvel
