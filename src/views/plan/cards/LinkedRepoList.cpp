#include "views/plan/cards/LinkedRepoList.h"

#include "app/RepositoryLinker.h"
#include "github/GitHubService.h"

namespace quorvel {

LinkedRepoList::LinkedRepoList(RepositoryLinker* linker, GitHubService* github, QObject* parent)
    : QObject(parent)
    , m_linker(linker) {
    // Linking or unlinking restarts polling over the new list; a colour edit changes the links.
    connect(github, &GitHubService::pollingReposChanged, this, &LinkedRepoList::refetch);
    connect(linker, &RepositoryLinker::projectLinksChanged, this, &LinkedRepoList::refetch);
    m_repos = linker->fetchRepos();
}

void LinkedRepoList::refetch() {
    if (!m_linker)
        return;
    QList<MonitoredRepo> repos = m_linker->fetchRepos();
    bool same = repos.size() == m_repos.size();
    for (qsizetype i = 0; same && i < repos.size(); ++i)
        same = repos.at(i).sameFields(m_repos.at(i));
    m_repos = std::move(repos);
    if (!same)
        emit changed();
}

} // namespace quorvel
