#pragma once

#include "model/MonitoredRepo.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace quorvel {

class MenuBarViewModel;

// The linked repositories as the plan's cards and backlog read them: fetched from the store once,
// and again only when the links change, so drawing never reads the store. One per coordinator.
class LinkedRepoList : public QObject {
    Q_OBJECT
public:
    static LinkedRepoList* of(MenuBarViewModel* coordinator);

    const QList<MonitoredRepo>& repos() const { return m_repos; }

signals:
    void changed();

private:
    explicit LinkedRepoList(MenuBarViewModel* coordinator);
    void refetch();

    QPointer<MenuBarViewModel> m_coordinator;
    QList<MonitoredRepo> m_repos;
};

} // namespace quorvel
