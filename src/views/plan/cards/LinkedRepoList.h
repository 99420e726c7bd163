#pragma once

#include "model/MonitoredRepo.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace quorvel {

class GitHubService;
class RepositoryLinker;

// The linked repositories as the plan's cards and backlog read them: fetched from the store once,
// and again only when the links change, so drawing never reads the store.
class LinkedRepoList : public QObject {
    Q_OBJECT
public:
    LinkedRepoList(RepositoryLinker* linker, GitHubService* github, QObject* parent = nullptr);

    const QList<MonitoredRepo>& repos() const { return m_repos; }

signals:
    void changed();

private:
    void refetch();

    QPointer<RepositoryLinker> m_linker;
    QList<MonitoredRepo> m_repos;
};

} // namespace quorvel
