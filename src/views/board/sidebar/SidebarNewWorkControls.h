#pragma once

#include "model/MonitoredRepo.h"

#include <QList>
#include <QWidget>

#include <functional>

class QMenu;
class QPushButton;
class QToolButton;

namespace quorvel {

// The footer's controls that start new work: "New Worktree" (while offered), "New Session",
// and a menu of the linked repositories and "Open Directory…".
class SidebarNewWorkControls : public QWidget {
    Q_OBJECT
public:
    // `linkedRepos` is read each time the menu opens.
    explicit SidebarNewWorkControls(std::function<QList<MonitoredRepo>()> linkedRepos,
                                    QWidget* parent = nullptr);

    void setNewWorktreeOffered(bool offered);
    QPushButton* newWorktreeButton() const { return m_newWorktree; }
    QPushButton* newSessionButton() const { return m_newSession; }
    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* menu() const { return m_menu; }

signals:
    void newWorktreeClicked();
    void newSessionClicked();
    void linkedRepoChosen(const MonitoredRepo& repo);
    void openDirectoryClicked();

private:
    void fillMenu();

    std::function<QList<MonitoredRepo>()> m_linkedRepos;
    QPushButton* m_newWorktree;
    QPushButton* m_newSession;
    QToolButton* m_menuButton;
    QMenu* m_menu;
};

} // namespace quorvel
