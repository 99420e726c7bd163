#pragma once

#include "model/MonitoredRepo.h"
#include "model/Project.h"
#include "views/plan/cards/PlanCardLogic.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace quorvel {

class GitHubService;
class MenuBarViewModel;
class PlanLiveSessions;
class ToastTarget;

// What the plan's cards and backlog reach outside themselves: the GitHub client, the window's
// toast, the linked repositories (read from the store when they change, never per paint), the
// agent sessions of the provider shown, the browser and the clipboard. Tests give their own.
struct PlanViewServices {
    GitHubService* github = nullptr;
    ToastTarget* toasts = nullptr;
    std::function<QList<MonitoredRepo>()> fetchRepos;
    // Opens a web address (https, or http to this machine); false when it was refused.
    std::function<bool(const QString&)> openUrl;
    std::function<void(const QString&)> copyText;
    // Calls `handler` (for as long as `context` lives) whenever fetchRepos would give something new.
    std::function<void(QObject* context, std::function<void()> handler)> watchRepos;
    // Works out the live state of every card's sessions once per refresh; without it no card shows
    // a live state.
    PlanLiveSessions* liveSessions = nullptr;

    // The coordinator's: its GitHub client, its linked repositories and provider-filtered projects
    // (followed by a LinkedRepoList and a PlanLiveSessions made here and owned by `owner`, so make
    // them once per screen and hand them on), its openURLString and the desktop clipboard.
    static PlanViewServices fromCoordinator(MenuBarViewModel* coordinator, ToastTarget* toasts,
                                            QObject* owner);

    // The state of the sessions `follower` links (none when it shows no live state), and a call of
    // `handler` whenever that state changes.
    LiveSessionStatus liveStatus(QObject* follower, const QSet<QString>& linkedSessionIDs) const;
    void watchLiveStatus(QObject* follower, std::function<void()> handler) const;

    QUrl webBase() const;
    // "<web>/<owner>/<name>/issues/<number>": built from the names, never from the issue record.
    QString issueAddress(const QString& repoFullName, qint64 issueNumber) const;
    void openIssue(const QString& repoFullName, qint64 issueNumber) const;
    // Copies the text and shows "Copied".
    void copyWithToast(const QString& text) const;
};

} // namespace quorvel
