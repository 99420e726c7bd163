#include "views/board/sidebar/SidebarNewWorkControls.h"

#include "views/board/sidebar/SidebarNewWork.h"
#include "views/common/EmptyState.h"
#include "views/common/PlainText.h"
#include "views/common/Symbols.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace quorvel {

SidebarNewWorkControls::SidebarNewWorkControls(std::function<QList<MonitoredRepo>()> linkedRepos,
                                               QWidget* parent)
    : QWidget(parent)
    , m_linkedRepos(std::move(linkedRepos))
    , m_newWorktree(new QPushButton(symbols::icon(QStringLiteral("arrow.triangle.branch")),
                                    QStringLiteral("New Worktree"), this))
    , m_newSession(
          new QPushButton(symbols::icon(QStringLiteral("plus")), QStringLiteral("New Session"), this))
    , m_menuButton(new QToolButton(this))
    , m_menu(new QMenu(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setSpacing(8);
    for (QPushButton* button : {m_newWorktree, m_newSession}) {
        button->setAccessibleName(button->text());
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(button);
    }
    m_newSession->setDefault(false);
    m_newSession->setAutoDefault(false);
    m_newWorktree->setAutoDefault(false);
    m_newWorktree->hide();

    // "New Session" and the menu are the prominent pair (their symbols wear the pair's text
    // colour); "New Worktree" is bordered.
    makeProminent(m_newSession);
    m_newWorktree->setIcon(symbols::tintedIcon(QStringLiteral("arrow.triangle.branch"),
                                               m_newWorktree->palette().color(QPalette::ButtonText)));
    makeProminent(m_menuButton);
    m_menuButton->setAutoRaise(false);
    m_menuButton->setIcon(symbols::icon(QStringLiteral("chevron.down")));
    m_menuButton->setIconSize(QSize(10, 10));
    m_menuButton->setAccessibleName(QStringLiteral("More Ways to Start"));
    m_menuButton->setToolTip(QStringLiteral("More Ways to Start"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setMenu(m_menu);
    m_menuButton->setMinimumHeight(m_newSession->sizeHint().height());
    layout->addWidget(m_menuButton);
    connect(m_menu, &QMenu::aboutToShow, this, &SidebarNewWorkControls::fillMenu);
    fillMenu();

    connect(m_newWorktree, &QPushButton::clicked, this, &SidebarNewWorkControls::newWorktreeClicked);
    connect(m_newSession, &QPushButton::clicked, this, &SidebarNewWorkControls::newSessionClicked);
}

void SidebarNewWorkControls::setNewWorktreeOffered(bool offered) {
    m_newWorktree->setVisible(offered);
}

void SidebarNewWorkControls::fillMenu() {
    m_menu->clear();
    const QList<LinkedRepoEntry> repos = linkedLocalRepos(m_linkedRepos());
    for (const LinkedRepoEntry& entry : repos) {
        // The label is outside text (a folder name): shown as written, never as a mnemonic.
        QAction* action = addNameAction(m_menu, entry.label);
        action->setIcon(symbols::icon(QStringLiteral("folder.fill")));
        const MonitoredRepo repo = entry.repo;
        connect(action, &QAction::triggered, this, [this, repo] { emit linkedRepoChosen(repo); });
    }
    if (!repos.isEmpty())
        m_menu->addSeparator();
    QAction* open =
        m_menu->addAction(symbols::icon(QStringLiteral("folder")), QStringLiteral("Open Directory…"));
    connect(open, &QAction::triggered, this, &SidebarNewWorkControls::openDirectoryClicked);
}

} // namespace quorvel
