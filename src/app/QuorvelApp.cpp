#include "app/QuorvelApp.h"

#include "app/AnalyticsHttpTransport.h"
#include "app/AppDelegate.h"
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
    app->m_updater = new UpdaterViewModel(app->m_coordinator->preferences(), {}, app.get());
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

    connect(app->m_coordinator, &MenuBarViewModel::boardRequested, app.get(),
            [raw = app.get()] { raw->openBoard(); });
    QTimer::singleShot(0, app.get(), &QuorvelApp::start);
    return app;
}

QuorvelApp::~QuorvelApp() = default;

void QuorvelApp::openBoard() const {
    openWindow(QStringLiteral("quorvel-board"));
}

void QuorvelApp::start() {
    if (m_started)
        return;
    m_started = true;
    m_delegate->setNotificationService(m_coordinator->notificationService());
    m_delegate->onNotificationTapped =
        AppDelegate::routeNotificationTap(m_coordinator, [this] { openBoard(); });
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
            openBoard();
    });
}

void QuorvelApp::handleUrl(const QUrl& url) {
    if (url.host() == QLatin1String("oauth-callback"))
        m_coordinator->gitHubAuthService()->handleCallbackUrl(url);
    openBoard();
}

} // namespace quorvel
