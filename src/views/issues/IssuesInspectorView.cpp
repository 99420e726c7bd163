#include "views/issues/IssuesInspectorView.h"

#include "app/IssueWorkLinkStore.h"
#include "app/MainMenuCommands.h"
#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "git/GitService.h"
#include "github/GitHubService.h"
#include "sessions/LinkResolver.h"
#include "sessions/SessionMonitor.h"
#include "system/DebugLine.h"
#include "system/Preferences.h"
#include "system/StartTask.h"
#include "views/common/ChecklistMenu.h"
#include "views/common/DestructiveMenuItem.h"
#include "views/common/Divider.h"
#include "views/common/FilterBar.h"
#include "views/common/FocusFrame.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/TextStyle.h"
#include "views/issues/EmptyStateCard.h"
#include "views/issues/IssueActionPopover.h"
#include "views/issues/IssueBranchActions.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueRowDelegate.h"
#include "views/issues/PaintedControls.h"
#include "views/issues/ProgressCaption.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace quorvel {

namespace {

QLabel* captionLine(QWidget* parent) {
    auto* label = plainLabel(QString(), parent);
    label->setFont(textstyle::font(TextStyle::caption));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, palette::color(ColorName::secondary));
    label->setPalette(p);
    label->hide();
    return label;
}

} // namespace

IssuesInspectorView::IssuesInspectorView(MenuBarViewModel* viewModel, QuorvelBoardViewModel* boardViewModel,
                                         QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_board(boardViewModel) {
    setObjectName(QStringLiteral("issuesInspector"));
    setAccessibleName(QStringLiteral("Issues"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The tab bar: a capsule holding the two tabs, the selected one on an accent capsule.
    auto* tabHost = new QWidget(this);
    auto* tabPadding = new QHBoxLayout(tabHost);
    tabPadding->setContentsMargins(12, 6, 12, 6);
    auto* tabBar = new CapsuleFrame(tabHost);
    tabBar->setObjectName(QStringLiteral("issueTabBar"));
    tabPadding->addWidget(tabBar);
    auto* tabs = new QHBoxLayout(tabBar);
    tabs->setContentsMargins(3, 3, 3, 3);
    tabs->setSpacing(2);
    const auto makeTab = [this, tabs, tabBar](IssueTab tab, const QString& symbol, const QString& help) {
        auto* button = new CapsuleTab(symbol, tabBar);
        button->setToolTip(help);
        button->setAccessibleName(help);
        connect(button, &QToolButton::clicked, this, [this, tab] { setSelectedTab(tab); });
        tabs->addWidget(button);
        return button;
    };
    m_openTab =
        makeTab(IssueTab::open, QStringLiteral("smallcircle.filled.circle"), QStringLiteral("Open issues"));
    m_closedTab =
        makeTab(IssueTab::closed, QStringLiteral("checkmark.circle"), QStringLiteral("Closed issues"));
    column->addWidget(tabHost);
    column->addWidget(new Divider(this));

    m_filterBar = new FilterBar(this);
    m_filterBar->setContentsMargins(12, 6, 12, 6);
    m_filterBar->setTodayOffSymbol(QStringLiteral("calendar"));
    m_filterBar->setOnClearAll([this] {
        clearAllFilters(m_filter);
        m_filterBar->setFilterQuery(QString());
        m_debounce->start();
        refresh();
    });
    m_filterBar->setOnToggleTodayFilter([this] {
        m_filter.todayFilterActive = !m_filter.todayFilterActive;
        refresh();
    });
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(200);
    connect(m_debounce, &QTimer::timeout, this, [this] {
        m_filter.debouncedFilterQuery = m_filter.filterQuery;
        refresh();
    });
    connect(m_filterBar, &FilterBar::filterQueryEdited, this, [this](const QString& text) {
        m_filter.filterQuery = text;
        m_debounce->start();
        refresh(); // the clear button follows the live text at once
    });
    column->addWidget(m_filterBar);
    column->addWidget(new Divider(this));

    m_stack = new QStackedWidget(this);
    m_list = new QListView(m_stack);
    m_list->setAccessibleName(QStringLiteral("Issue list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(false);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows take the list's width and are laid out again when it changes (a title wraps anew).
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_model = new IssueListModel(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new IssueRowDelegate(m_list));
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const IssueRow* row = m_model->row(index.row()))
            toggleIssueSelection(row->issue);
    });
    connect(m_list, &QListView::customContextMenuRequested, this, &IssuesInspectorView::showContextMenu);
    m_list->installEventFilter(this);
    m_stack->addWidget(m_list);

    auto* emptyPage = new QWidget(m_stack);
    auto* emptyLayout = new QVBoxLayout(emptyPage);
    emptyLayout->setContentsMargins(12, 14, 12, 0);
    m_empty = new EmptyStateCard(emptyPage);
    emptyLayout->addWidget(m_empty);
    m_promptButton = m_empty->button();
    connect(m_promptButton, &QPushButton::clicked, this, [this] {
        const auto state = inspectorEmptyState(m_project.has_value(), hasActiveFilters(m_filter),
                                               repoFullName().has_value(), true);
        if (state == InspectorEmptyState::noRepository && m_project) {
            m_isLinkingRepo = true;
            m_linkRepoError.reset();
            refreshEmptyState();
            startTask(this, "link a repository",
                      runLink(QPointer<IssuesInspectorView>(this), m_project->path));
        } else {
            m_isSyncingIssues = true;
            refreshEmptyState();
            startTask(this, "sync issues", runSync(QPointer<IssuesInspectorView>(this)));
        }
    });
    emptyLayout->addStretch(1);
    m_stack->addWidget(emptyPage);
    column->addWidget(m_stack, 1);
    column->addWidget(new Divider(this));

    // The quick-add form.
    auto* quick = new QWidget(this);
    auto* quickLayout = new QVBoxLayout(quick);
    quickLayout->setSpacing(8);
    m_quickTitle = new QLineEdit(quick);
    m_quickTitle->setPlaceholderText(QStringLiteral("Issue title..."));
    m_quickTitle->setAccessibleName(QStringLiteral("Issue title"));
    connect(m_quickTitle, &QLineEdit::returnPressed, this, &IssuesInspectorView::createQuickIssue);
    connect(m_quickTitle, &QLineEdit::textChanged, this, [this] { refreshQuickAdd(); });
    quickLayout->addWidget(FocusFrame::around(m_quickTitle, 6, quick));
    m_quickBody = new QPlainTextEdit(quick);
    m_quickBody->setPlaceholderText(QStringLiteral("Optional details..."));
    m_quickBody->setAccessibleName(QStringLiteral("Optional details"));
    // Tab moves on to the menus, so the keyboard is never held in the field.
    m_quickBody->setTabChangesFocus(true);
    // Three lines at first, growing with the text up to six.
    const auto fitDetails = [body = m_quickBody] {
        const int lines = qMax(3, int(body->document()->size().height()));
        const int height = lines * QFontMetrics(body->font()).lineSpacing() + 16;
        body->setFixedHeight(qBound(54, height, 108));
    };
    connect(m_quickBody, &QPlainTextEdit::textChanged, this, fitDetails);
    fitDetails();
    quickLayout->addWidget(FocusFrame::around(m_quickBody, 2, quick));
    // Milestone and labels: one framed strip, the two menus split by a short rule.
    auto* strip = new StripFrame(quick);
    strip->setObjectName(QStringLiteral("quickAddMetadata"));
    auto* meta = new QHBoxLayout(strip);
    meta->setContentsMargins(0, 0, 0, 0);
    meta->setSpacing(0);
    m_quickMilestoneButton = new StripMenuButton(QStringLiteral("flag"), strip);
    m_quickMilestoneButton->setAccessibleName(QStringLiteral("Milestone"));
    m_quickMilestoneButton->setMenu(new QMenu(m_quickMilestoneButton));
    m_quickLabelsButton = new StripMenuButton(QStringLiteral("tag"), strip);
    m_quickLabelsButton->setAccessibleName(QStringLiteral("Labels"));
    // Labels are picked several at a time: the menu stays open, and is rebuilt once it closes.
    m_quickLabelsButton->setMenu(new ChecklistMenu(m_quickLabelsButton));
    connect(m_quickLabelsButton->menu(), &QMenu::aboutToHide, this, [this] {
        QMetaObject::invokeMethod(this, &IssuesInspectorView::refreshQuickAdd, Qt::QueuedConnection);
    });
    auto* rule = new QFrame(strip);
    rule->setFrameShape(QFrame::VLine);
    rule->setFrameShadow(QFrame::Plain);
    QPalette ruleColors = rule->palette();
    ruleColors.setColor(QPalette::WindowText,
                        palette::withOpacity(palette::color(ColorName::primary, ruleColors), 0.15));
    rule->setPalette(ruleColors);
    meta->addWidget(m_quickMilestoneButton, 1);
    auto* ruleBox = new QVBoxLayout;
    ruleBox->setContentsMargins(0, 6, 0, 6);
    ruleBox->addWidget(rule);
    meta->addLayout(ruleBox);
    meta->addWidget(m_quickLabelsButton, 1);
    quickLayout->addWidget(strip);
    m_quickAdd = new ProminentButton(QStringLiteral("plus"), QStringLiteral("Add"), quick);
    m_quickAdd->setAccessibleName(QStringLiteral("Add"));
    m_quickAdd->setObjectName(QStringLiteral("quickAddButton"));
    connect(m_quickAdd, &QPushButton::clicked, this, &IssuesInspectorView::createQuickIssue);
    quickLayout->addWidget(m_quickAdd);
    // Why "Add" sent nothing: the project has no repository to add to.
    m_quickNotice = captionLine(quick);
    m_quickNotice->setObjectName(QStringLiteral("quickAddNotice"));
    m_quickNotice->setWordWrap(true);
    QPalette noticeColors = m_quickNotice->palette();
    noticeColors.setColor(QPalette::WindowText, palette::color(ColorName::red));
    m_quickNotice->setPalette(noticeColors);
    quickLayout->addWidget(m_quickNotice);
    m_creatingLine = new ProgressCaption(QStringLiteral("Adding issue…"), quick);
    m_closingLine = new ProgressCaption(QString(), quick);
    m_creatingLine->hide();
    m_closingLine->hide();
    quickLayout->addWidget(m_creatingLine);
    quickLayout->addWidget(m_closingLine);
    column->addWidget(quick);

    if (GitHubService* github = m_viewModel ? m_viewModel->gitHubService() : nullptr) {
        for (auto signal : {&GitHubService::issuesChanged, &GitHubService::closedIssuesChanged,
                            &GitHubService::repoLabelsChanged, &GitHubService::repoMilestonesChanged})
            connect(github, signal, this, &IssuesInspectorView::cachesChanged);
        connect(github, &GitHubService::uncertainIssueResolved, this,
                &IssuesInspectorView::uncertainIssueResolved);
    }
    if (m_board) {
        connect(m_board, &QuorvelBoardViewModel::primarySelectedSessionKeyChanged, this,
                &IssuesInspectorView::scheduleAutoLink);
        connect(m_board, &QuorvelBoardViewModel::selectedSessionIDsChanged, this,
                &IssuesInspectorView::scheduleAutoLink);
        connect(m_board, &QuorvelBoardViewModel::selectedIssueIDChanged, this, &IssuesInspectorView::refresh);
        connect(m_board, &QuorvelBoardViewModel::issueWorkLinksChanged, this, &IssuesInspectorView::refresh);
    }
    if (m_viewModel) {
        connect(m_viewModel->linker(), &RepositoryLinker::issueSyncStatusChanged, this,
                &IssuesInspectorView::refreshEmptyState);
        // A link pass may name this project's repository now.
        connect(m_viewModel->linker(), &RepositoryLinker::resolvedRepoNamesChanged, this,
                &IssuesInspectorView::cachesChanged);
        if (m_viewModel->preferences())
            m_recents = loadRecentFilterTokens(*m_viewModel->preferences());
    }
    cachesChanged();
}

std::optional<QString> IssuesInspectorView::repoFullName() const {
    if (!m_project || !m_viewModel)
        return std::nullopt;
    return m_viewModel->linker()->repoFullName(m_project->path);
}

void IssuesInspectorView::setProject(const std::optional<Project>& project) {
    if (project == m_project)
        return;
    m_project = project;
    m_quickAddUnlinked = false;
    cachesChanged();
}

void IssuesInspectorView::setTodayPlan(PlanCommandTarget* plan) {
    m_plan = plan;
    refresh();
}

void IssuesInspectorView::todayPlanChanged() {
    refresh();
}

void IssuesInspectorView::showEvent(QShowEvent* event) {
    if (m_viewModel && m_viewModel->preferences())
        setRecents(loadRecentFilterTokens(*m_viewModel->preferences()));
    QWidget::showEvent(event);
    runAutoLinkNow();
    // The selected row's popover comes back once the pane is laid out.
    QTimer::singleShot(0, this, [this] { updateActionPopover(); });
}

void IssuesInspectorView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_popover)
        m_popover->hide();
}

void IssuesInspectorView::setRecents(const QList<IssueFilterToken>& recents) {
    if (recents == m_recents)
        return;
    m_recents = recents;
    if (m_viewModel && m_viewModel->preferences())
        saveRecentFilterTokens(*m_viewModel->preferences(), m_recents);
}

void IssuesInspectorView::setSelectedTab(IssueTab tab) {
    m_filter.selectedTab = tab;
    refresh();
}

void IssuesInspectorView::toggleFilterToken(const IssueFilterToken& token) {
    QList<IssueFilterToken> recents = m_recents;
    quorvel::toggleFilterToken(m_filter, recents, token);
    setRecents(recents);
    refresh();
}

void IssuesInspectorView::cachesChanged() {
    // Folds are made when the caches change, so a keystroke folds only the query.
    const std::optional<QString> repo = repoFullName();
    GitHubService* github = m_viewModel ? m_viewModel->gitHubService() : nullptr;
    if (github && repo)
        m_index.rebuild(github->issues().value(*repo), github->closedIssues().value(*repo));
    else
        m_index.rebuild({}, {});
    refresh();
}

void IssuesInspectorView::refresh() {
    const std::optional<QString> repo = repoFullName();
    GitHubService* github = m_viewModel ? m_viewModel->gitHubService() : nullptr;
    static const QList<GitHubIssue> none;
    const QList<GitHubIssue>& open = github && repo ? github->issues().value(*repo) : none;
    const QList<GitHubIssue>& closed = github && repo ? github->closedIssues().value(*repo) : none;
    const QList<PlanItem> today = m_plan ? m_plan->todayItems() : QList<PlanItem>();
    const IssueListResult result = filteredIssues(
        m_filter.selectedTab, open, closed, m_filter.selectedMilestones, m_filter.selectedLabels,
        m_filter.debouncedFilterQuery.trimmed(), m_filter.todayFilterActive, repo, today, &m_index);

    // A selection that is no longer shown is dropped (not on the first look at the list).
    if (m_shownIds && *m_shownIds != result.issueIDs) {
        if (m_board && m_board->selectedIssueID() && !result.issueIDs.contains(*m_board->selectedIssueID())) {
            m_actionPopoverIssueID.reset();
            m_board->setSelectedIssueID(std::nullopt);
        }
    }
    m_shownIds = result.issueIDs;

    QList<IssueRow> rows;
    rows.reserve(result.issues.size());
    const std::optional<qint64> selected = m_board ? m_board->selectedIssueID() : std::nullopt;
    for (const GitHubIssue& issue : result.issues) {
        IssueRow row{issue, std::nullopt, selected == issue.id, true};
        if (m_board && repo && m_project)
            row.workLink = m_board->workLink(*repo, issue.number);
        rows.append(row);
    }
    if (!rows.isEmpty())
        rows.last().showSeparator = false;
    const bool keysInList = window()->focusWidget() == m_list;
    m_model->setRows(rows);
    m_stack->setCurrentIndex(rows.isEmpty() ? 1 : 0);

    updateActionPopover();
    scheduleAutoLink();

    m_openTab->setChecked(m_filter.selectedTab == IssueTab::open);
    m_closedTab->setChecked(m_filter.selectedTab == IssueTab::closed);
    refreshFilterBar(result);
    refreshEmptyState();
    refreshQuickAdd();
    if (keysInList && rows.isEmpty()) {
        // The list went away under the keys (its last issue closed or reopened): they go to the
        // tab of what was listed, not nowhere.
        (m_filter.selectedTab == IssueTab::open ? m_openTab : m_closedTab)->setFocus(Qt::OtherFocusReason);
    }
}

void IssuesInspectorView::refreshFilterBar(const IssueListResult& result) {
    m_filterBar->setHasActiveFilters(hasActiveFilters(m_filter) || m_filter.todayFilterActive);
    QList<FilterChip> chips;
    for (const IssueFilterToken& token : activeFilterTokens(m_filter)) {
        const bool milestone = token.kind == IssueFilterToken::Kind::milestone;
        chips.append({token.id(), milestone ? QStringLiteral("MILESTONE") : QStringLiteral("LABEL"),
                      token.value, [this, token] {
                          removeFilterToken(m_filter, token);
                          refresh();
                      }});
    }
    m_filterBar->setChips(chips);
    // No toggle until there is a plan to read.
    m_filterBar->setTodayFilter(m_filter.todayFilterActive, m_plan ? result.todayCount : 0);
    rebuildFilterMenu(result);
}

void IssuesInspectorView::rebuildFilterMenu(const IssueListResult& result) {
    QMenu* menu = m_filterBar->filterMenu();
    menu->clear();
    const auto addToken = [this, menu](const IssueFilterToken& token) {
        const bool milestone = token.kind == IssueFilterToken::Kind::milestone;
        const QString title =
            (milestone ? QStringLiteral("Milestone: ") : QStringLiteral("Label: ")) + token.value;
        const QString symbol = isFilterTokenSelected(m_filter, token) ? QStringLiteral("checkmark")
                               : milestone                            ? QStringLiteral("flag")
                                                                      : QStringLiteral("tag");
        QAction* action = addNameAction(menu, title);
        action->setIcon(secondaryIcon(symbol));
        connect(action, &QAction::triggered, this, [this, token] { toggleFilterToken(token); });
    };
    if (!m_recents.isEmpty()) {
        menu->addSection(QStringLiteral("Recent Filters"));
        for (const IssueFilterToken& token : m_recents)
            addToken(token);
        markDestructive(menu, menu->addAction(QStringLiteral("Clear Recents"), this, [this] {
            setRecents({});
            refresh();
        }));
        menu->addSeparator();
    }
    menu->addSection(QStringLiteral("Milestones"));
    if (result.milestoneTitles.isEmpty())
        menu->addAction(QStringLiteral("No Milestones"))->setEnabled(false);
    for (const QString& title : result.milestoneTitles)
        addToken({IssueFilterToken::Kind::milestone, title});
    menu->addSection(QStringLiteral("Labels"));
    if (result.labelNames.isEmpty())
        menu->addAction(QStringLiteral("No Labels"))->setEnabled(false);
    for (const QString& name : result.labelNames)
        addToken({IssueFilterToken::Kind::label, name});
    if (hasActiveFilters(m_filter)) {
        menu->addSeparator();
        markDestructive(menu, menu->addAction(QStringLiteral("Clear Active Filters"), this, [this] {
            clearActiveFilters(m_filter);
            m_filterBar->setFilterQuery(QString());
            m_debounce->start();
            refresh();
        }));
    }
}

// ---- automatic link of the current branch ----

void IssuesInspectorView::scheduleAutoLink() {
    const std::optional<QString> repo = repoFullName();
    GitHubService* github = m_viewModel ? m_viewModel->gitHubService() : nullptr;
    const qint64 count =
        github && repo ? github->issues().value(*repo).size() + github->closedIssues().value(*repo).size()
                       : 0;
    const std::optional<QString> sessionKey =
        m_board ? selectedSessionKey(m_board->primarySelectedSessionKey(), m_board->selectedSessionIDs())
                : std::nullopt;
    const QString key =
        autoLinkRunKey(m_project ? std::optional<QString>(m_project->path) : std::nullopt, sessionKey, count);
    if (key == m_autoLinkKey)
        return;
    m_autoLinkKey = key;
    runAutoLinkNow();
}

void IssuesInspectorView::runAutoLinkNow() {
    if (m_autoLinkRunning) {
        m_autoLinkAgain = true;
        return;
    }
    startTask(this, "link the repository found", runAutoLink(QPointer<IssuesInspectorView>(this)));
}

QCoro::Task<void> IssuesInspectorView::runAutoLink(QPointer<IssuesInspectorView> view) {
    view->m_autoLinkRunning = true;
    do {
        view->m_autoLinkAgain = false;
        const std::optional<QString> repo = view->repoFullName();
        if (!view->m_project || !repo || !view->m_board || !view->m_viewModel)
            break;
        const std::optional<AgentSession> session =
            sessionWithKey(view->m_viewModel->sessionMonitor()->projects(),
                           selectedSessionKey(view->m_board->primarySelectedSessionKey(),
                                              view->m_board->selectedSessionIDs()));
        const QString directory =
            session && session->workingDirectory ? *session->workingDirectory : view->m_project->path;
        const std::optional<QString> branch = co_await GitService::currentBranch(directory);
        if (!view)
            co_return;
        // The project or the session changed meanwhile: that answer is for another question.
        if (view->m_autoLinkAgain || !branch)
            continue;
        GitHubService* github = view->m_viewModel ? view->m_viewModel->gitHubService() : nullptr;
        const std::optional<QString> repoNow = view->repoFullName();
        if (!github || !view->m_board || repoNow != repo)
            continue;
        const QString current = branch->trimmed();
        const std::optional<qint64> number = LinkResolver::issueNumberFromBranch(current);
        const bool exists = number && view->m_board->workLink(*repo, *number).has_value();
        const std::optional<IssueWorkLink> link = autoLinkForBranch(
            current, *repo, github->issues().value(*repo), github->closedIssues().value(*repo), exists,
            session, QDateTime::currentDateTimeUtc());
        if (!link)
            continue;
        const QString linkKey = IssueWorkLinkStore::linkKey(*repo, link->issueNumber);
        IssueWorkLinkStore::LinkMap links = view->m_board->issueWorkLinks();
        links.insert(linkKey, *link);
        view->m_board->setIssueWorkLinks(links);
        printDebugLine(QStringLiteral("[AutoLink] Created link: ") + linkKey + QStringLiteral(" -> branch=") +
                       current);
    } while (view && view->m_autoLinkAgain);
    if (view)
        view->m_autoLinkRunning = false;
}

} // namespace quorvel
