#include "views/plan/cards/LinkedRepoList.h"

#include "app/MenuBarViewModel.h"
#include "github/GitHubService.h"

namespace quorvel {

LinkedRepoList* LinkedRepoList::of(MenuBarViewModel* coordinator) {
    if (!coordinator)
        return nullptr;
    if (auto* existing = coordinator->findChild<LinkedRepoList*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new LinkedRepoList(coordinator);
}

LinkedRepoList::LinkedRepoList(MenuBarViewModel* coordinator)
    : QObject(coordinator)
    , m_coordinator(coordinator) {
    // Linking or unlinking restarts polling over the new list; a colour edit changes the links.
    connect(coordinator->gitHubService(), &GitHubService::pollingReposChanged, this,
            &LinkedRepoList::refetch);
    connect(coordinator->linker(), &RepositoryLinker::projectLinksChanged, this, &LinkedRepoList::refetch);
    m_repos = coordinator->linker()->fetchRepos();
}

void LinkedRepoList::refetch() {
    if (!m_coordinator)
        return;
    QList<MonitoredRepo> repos = m_coordinator->linker()->fetchRepos();
    bool same = repos.size() == m_repos.size();
    for (qsizetype i = 0; same && i < repos.size(); ++i)
        same = repos.at(i).sameFields(m_repos.at(i));
    m_repos = std::move(repos);
    if (!same)
        emit changed();
}

} // namespace quorvel
