#include "views/plan/cards/PlanViewServices.h"

#include "app/MainMenuCommands.h"
#include "app/MenuBarViewModel.h"
#include "github/GitHubService.h"
#include "sessions/SessionMonitor.h"
#include "views/plan/PlanLiveSessions.h"
#include "views/plan/cards/LinkedRepoList.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace quorvel {

PlanViewServices PlanViewServices::fromCoordinator(MenuBarViewModel* coordinator, ToastTarget* toasts,
                                                   QObject* owner) {
    PlanViewServices services;
    services.toasts = toasts;
    services.copyText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
    if (!coordinator)
        return services;
    QPointer<MenuBarViewModel> vm(coordinator);
    services.github = coordinator->gitHubService();
    QPointer<LinkedRepoList> linked(
        new LinkedRepoList(coordinator->linker(), coordinator->gitHubService(), owner));
    services.fetchRepos = [linked] { return linked ? linked->repos() : QList<MonitoredRepo>(); };
    services.openUrl = [vm](const QString& text) { return vm && vm->launcher()->openURLString(text); };
    services.watchRepos = [linked](QObject* context, std::function<void()> handler) {
        if (linked)
            QObject::connect(linked, &LinkedRepoList::changed, context, handler);
    };
    auto* live = new PlanLiveSessions([vm] { return vm ? vm->filteredProjects() : QList<Project>(); }, owner);
    QObject::connect(coordinator->sessionMonitor(), &SessionMonitor::projectsChanged, live,
                     &PlanLiveSessions::refresh);
    QObject::connect(coordinator->settings(), &AppSettings::providerFilterChanged, live,
                     &PlanLiveSessions::refresh);
    services.liveSessions = live;
    return services;
}

LiveSessionStatus PlanViewServices::liveStatus(QObject* follower,
                                               const QSet<QString>& linkedSessionIDs) const {
    if (liveSessions)
        return liveSessions->status(follower, linkedSessionIDs);
    return liveSessionStatus({}, QDateTime::currentDateTimeUtc());
}

void PlanViewServices::watchLiveStatus(QObject* follower, std::function<void()> handler) const {
    if (liveSessions)
        liveSessions->watch(follower, std::move(handler));
}

QUrl PlanViewServices::webBase() const {
    return github ? github->endpoints().web : QUrl(QStringLiteral("https://github.com"));
}

QString PlanViewServices::issueAddress(const QString& repoFullName, qint64 issueNumber) const {
    PlanItem named;
    named.repoFullName = repoFullName;
    named.issueNumber = issueNumber;
    return quorvel::issueAddress(named, webBase());
}

void PlanViewServices::openIssue(const QString& repoFullName, qint64 issueNumber) const {
    const QString address = issueAddress(repoFullName, issueNumber);
    if (openUrl && QUrl(address, QUrl::StrictMode).isValid())
        openUrl(address);
}

void PlanViewServices::copyWithToast(const QString& text) const {
    if (copyText)
        copyText(text);
    if (toasts)
        toasts->showToast(QStringLiteral("Copied"), GitToast::Style::success, 2.5);
}

} // namespace quorvel
