#include "views/issues/IssuesInspectorView.h"

#include "app/IssueWorkLinkStore.h"
#include "app/MainMenuCommands.h"
#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "git/GitService.h"
#include "github/GitHubError.h"
#include "github/GitHubService.h"
#include "sessions/LinkResolver.h"
#include "sessions/SessionMonitor.h"
#include "system/DebugLine.h"
#include "system/Preferences.h"
#include "views/common/Alert.h"
#include "views/common/EmptyState.h"
#include "views/common/FilterBar.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/StartWorkSheet.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"
#include "views/issues/EditIssueSheet.h"
#include "views/issues/IssueActionItems.h"
#include "views/issues/IssueActionPopover.h"
#include "views/issues/IssueBranchActions.h"
#include "views/issues/IssueListModel.h"
#include "views/issues/IssueRowDelegate.h"
#include "views/issues/PaintedControls.h"
#include "views/issues/ProgressCaption.h"
#include "views/issues/RepoEditorOperations.h"

#include <QApplication>
#include <QClipboard>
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
// Symbols in the palette's secondary colour, so they read light and dark.
QIcon themedIcon(const QString& symbol) {
    return symbols::tintedIcon(symbol, palette::color(ColorName::secondary));
}
} // namespace

namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QLabel* progressLine(QWidget* parent) {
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
    column->addWidget(divider(this));

    m_filterBar = new FilterBar(this);
    m_filterBar->setContentsMargins(12, 6, 12, 6);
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
    column->addWidget(divider(this));

    m_stack = new QStackedWidget(this);
    m_list = new QListView(m_stack);
    m_list->setAccessibleName(QStringLiteral("Issue list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(false);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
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
    m_stack->addWidget(m_list);

    auto* emptyPage = new QWidget(m_stack);
    auto* emptyLayout = new QVBoxLayout(emptyPage);
    emptyLayout->setContentsMargins(12, 14, 12, 0);
    m_empty = new EmptyState(QString(), QString(), QString(), emptyPage);
    emptyLayout->addWidget(m_empty);
    m_promptLine = progressLine(emptyPage);
    m_promptLine->setAlignment(Qt::AlignCenter);
    m_promptLine->setWordWrap(true);
    emptyLayout->addWidget(m_promptLine);
    m_promptProgress = new ProgressCaption(QString(), emptyPage);
    m_promptProgress->hide();
    emptyLayout->addWidget(m_promptProgress, 0, Qt::AlignHCenter);
    m_promptButton = new QPushButton(emptyPage);
    emptyLayout->addWidget(m_promptButton, 0, Qt::AlignHCenter);
    connect(m_promptButton, &QPushButton::clicked, this, [this] {
        const auto state = inspectorEmptyState(m_project.has_value(), hasActiveFilters(m_filter),
                                               repoFullName().has_value(), true);
        if (state == InspectorEmptyState::noRepository && m_project) {
            m_isLinkingRepo = true;
            m_linkRepoError.reset();
            refreshEmptyState();
            runLink(QPointer<IssuesInspectorView>(this), m_project->path);
        } else {
            m_isSyncingIssues = true;
            refreshEmptyState();
            runSync(QPointer<IssuesInspectorView>(this));
        }
    });
    emptyLayout->addStretch(1);
    m_stack->addWidget(emptyPage);
    column->addWidget(m_stack, 1);
    column->addWidget(divider(this));

    // The quick-add form.
    auto* quick = new QWidget(this);
    auto* quickLayout = new QVBoxLayout(quick);
    quickLayout->setSpacing(8);
    m_quickTitle = new QLineEdit(quick);
    m_quickTitle->setPlaceholderText(QStringLiteral("Issue title..."));
    m_quickTitle->setAccessibleName(QStringLiteral("Issue title"));
    connect(m_quickTitle, &QLineEdit::returnPressed, this, &IssuesInspectorView::createQuickIssue);
    connect(m_quickTitle, &QLineEdit::textChanged, this, [this] { refreshQuickAdd(); });
    quickLayout->addWidget(m_quickTitle);
    m_quickBody = new QPlainTextEdit(quick);
    m_quickBody->setPlaceholderText(QStringLiteral("Optional details..."));
    m_quickBody->setAccessibleName(QStringLiteral("Optional details"));
    // Three lines at first, growing with the text up to six.
    const auto fitDetails = [body = m_quickBody] {
        const int lines = qMax(3, int(body->document()->size().height()));
        const int height = lines * QFontMetrics(body->font()).lineSpacing() + 16;
        body->setFixedHeight(qBound(54, height, 108));
    };
    connect(m_quickBody, &QPlainTextEdit::textChanged, this, fitDetails);
    fitDetails();
    quickLayout->addWidget(m_quickBody);
    auto* meta = new QHBoxLayout;
    m_quickMilestoneButton = new QToolButton(quick);
    m_quickMilestoneButton->setAccessibleName(QStringLiteral("Milestone"));
    m_quickMilestoneButton->setPopupMode(QToolButton::InstantPopup);
    m_quickMilestoneButton->setMenu(new QMenu(m_quickMilestoneButton));
    m_quickMilestoneButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_quickLabelsButton = new QToolButton(quick);
    m_quickLabelsButton->setAccessibleName(QStringLiteral("Labels"));
    m_quickLabelsButton->setPopupMode(QToolButton::InstantPopup);
    m_quickLabelsButton->setMenu(new QMenu(m_quickLabelsButton));
    m_quickLabelsButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    meta->addWidget(m_quickMilestoneButton);
    meta->addWidget(m_quickLabelsButton);
    quickLayout->addLayout(meta);
    m_quickAdd = new ProminentButton(QStringLiteral("plus"), QStringLiteral("Add"), quick);
    m_quickAdd->setAccessibleName(QStringLiteral("Add"));
    m_quickAdd->setObjectName(QStringLiteral("quickAddButton"));
    connect(m_quickAdd, &QPushButton::clicked, this, &IssuesInspectorView::createQuickIssue);
    quickLayout->addWidget(m_quickAdd);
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
        connect(m_viewModel, &MenuBarViewModel::issueSyncStatusChanged, this,
                &IssuesInspectorView::refreshEmptyState);
        if (m_viewModel->preferences())
            m_recents = loadRecentFilterTokens(*m_viewModel->preferences());
    }
    cachesChanged();
}

std::optional<QString> IssuesInspectorView::repoFullName() const {
    if (!m_project || !m_viewModel)
        return std::nullopt;
    return m_viewModel->repoFullName(m_project->path);
}

void IssuesInspectorView::setProject(const std::optional<Project>& project) {
    if (project == m_project)
        return;
    m_project = project;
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
    m_model->setRows(rows);
    m_stack->setCurrentIndex(rows.isEmpty() ? 1 : 0);

    updateActionPopover();
    scheduleAutoLink();

    m_openTab->setChecked(m_filter.selectedTab == IssueTab::open);
    m_closedTab->setChecked(m_filter.selectedTab == IssueTab::closed);
    refreshFilterBar(result);
    refreshEmptyState();
    refreshQuickAdd();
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
    QMenu* menu = m_filterBar->addFilterMenu();
    menu->clear();
    const auto addToken = [this, menu](const IssueFilterToken& token) {
        const bool milestone = token.kind == IssueFilterToken::Kind::milestone;
        const QString title =
            (milestone ? QStringLiteral("Milestone: ") : QStringLiteral("Label: ")) + token.value;
        const QString symbol = isFilterTokenSelected(m_filter, token) ? QStringLiteral("checkmark")
                               : milestone                            ? QStringLiteral("flag")
                                                                      : QStringLiteral("tag");
        menu->addAction(themedIcon(symbol), menuText(title), this,
                        [this, token] { toggleFilterToken(token); });
    };
    if (!m_recents.isEmpty()) {
        menu->addSection(QStringLiteral("Recent Filters"));
        for (const IssueFilterToken& token : m_recents)
            addToken(token);
        menu->addAction(QStringLiteral("Clear Recents"), this, [this] {
            setRecents({});
            refresh();
        });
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
        menu->addAction(QStringLiteral("Clear Active Filters"), this, [this] {
            clearActiveFilters(m_filter);
            m_filterBar->setFilterQuery(QString());
            m_debounce->start();
            refresh();
        });
    }
}

void IssuesInspectorView::refreshEmptyState() {
    const bool connected = m_viewModel && m_viewModel->gitHubAuthService() &&
                           m_viewModel->gitHubAuthService()->isAuthenticated();
    const InspectorEmptyState state = inspectorEmptyState(m_project.has_value(), hasActiveFilters(m_filter),
                                                          repoFullName().has_value(), connected);
    const EmptyStateText text = emptyStateText(state, m_filter.selectedTab);
    m_empty->setSymbol(text.symbol);
    m_empty->setTitle(text.title);
    m_empty->setDescription(text.message);
    m_promptLine->hide();
    m_promptProgress->hide();
    m_promptButton->hide();
    if (text.prompt == EmptyStateText::Prompt::link) {
        if (m_isLinkingRepo) {
            m_promptProgress->setText(QStringLiteral("Detecting repository…"));
            m_promptProgress->show();
        } else {
            if (m_linkRepoError) {
                m_promptLine->setText(*m_linkRepoError);
                m_promptLine->show();
            }
            const QString label =
                m_linkRepoError ? QStringLiteral("Try Again") : QStringLiteral("Link Repository");
            m_promptButton->setText(label);
            m_promptButton->setAccessibleName(label);
            m_promptButton->setIcon(themedIcon(m_linkRepoError ? QStringLiteral("arrow.clockwise")
                                                               : QStringLiteral("link.badge.plus")));
            m_promptButton->show();
        }
    } else if (text.prompt == EmptyStateText::Prompt::sync) {
        using S = MenuBarViewModel::IssueSyncStatus;
        const S status = m_viewModel ? m_viewModel->issueSyncStatus() : S::idle;
        QString hint = QStringLiteral("Issues not appearing? Try syncing with GitHub.");
        if (status == S::notAuthenticated)
            hint = QStringLiteral("GitHub is not connected. Sign in via Settings.");
        else if (status == S::noReposLinked)
            hint = QStringLiteral("No repositories are linked. Add one in Settings.");
        m_promptLine->setText(hint);
        m_promptLine->show();
        if (m_isSyncingIssues) {
            m_promptProgress->setText(QStringLiteral("Syncing..."));
            m_promptProgress->show();
        }
        if (!m_isSyncingIssues) {
            m_promptButton->setText(QStringLiteral("Sync Issues"));
            m_promptButton->setAccessibleName(QStringLiteral("Sync Issues"));
            m_promptButton->setIcon(themedIcon(QStringLiteral("arrow.trianglehead.2.counterclockwise")));
            m_promptButton->show();
        }
    }
}

void IssuesInspectorView::refreshQuickAdd() {
    const bool locked = !m_project || m_isCreatingIssue;
    m_quickTitle->setEnabled(!locked);
    m_quickBody->setEnabled(!locked);
    m_quickMilestoneButton->setEnabled(!locked);
    m_quickLabelsButton->setEnabled(!locked);
    m_quickAdd->setEnabled(!locked && !m_quickTitle->text().trimmed().isEmpty());
    m_creatingLine->setVisible(m_isCreatingIssue);
    m_creatingLine->setText(QStringLiteral("Adding issue…"));
    m_closingLine->setVisible(m_closingIssueMessage.has_value());
    m_closingLine->setText(m_closingIssueMessage.value_or(QString()));

    const std::optional<QString> repo = repoFullName();
    GitHubService* github = m_viewModel ? m_viewModel->gitHubService() : nullptr;
    const QList<GitHubIssue::Milestone> milestones =
        github && repo ? github->repoMilestones().value(*repo) : QList<GitHubIssue::Milestone>();
    const QList<GitHubIssue::Label> labels =
        github && repo ? github->repoLabels().value(*repo) : QList<GitHubIssue::Label>();
    const std::optional<QString> milestoneTitle = chosenMilestoneTitle(milestones, m_quickMilestone);
    m_quickMilestoneButton->setText(menuText(milestoneTitle.value_or(QStringLiteral("Milestone"))));
    QMenu* mMenu = m_quickMilestoneButton->menu();
    mMenu->clear();
    QAction* none = mMenu->addAction(QStringLiteral("None"), this, [this] {
        m_quickMilestone.reset();
        refreshQuickAdd();
    });
    if (!m_quickMilestone)
        none->setIcon(themedIcon(QStringLiteral("checkmark")));
    if (!milestones.isEmpty())
        mMenu->addSeparator();
    for (const GitHubIssue::Milestone& m : milestones) {
        const qint64 number = m.number;
        QAction* a = mMenu->addAction(menuText(m.title), this, [this, number] {
            m_quickMilestone = number;
            refreshQuickAdd();
        });
        if (m_quickMilestone == number)
            a->setIcon(themedIcon(QStringLiteral("checkmark")));
    }
    mMenu->addSeparator();
    mMenu->addAction(themedIcon(QStringLiteral("pencil")), QStringLiteral("Edit Milestones…"), this,
                     [this] { editQuickAddMilestones(); });
    m_quickLabelsButton->setText(menuText(quickAddLabelsTitle(m_quickLabels)));
    QMenu* lMenu = m_quickLabelsButton->menu();
    lMenu->clear();
    if (labels.isEmpty())
        lMenu->addAction(QStringLiteral("No Labels Available"))->setEnabled(false);
    for (const GitHubIssue::Label& l : labels) {
        const QString name = l.name;
        QAction* a = lMenu->addAction(menuText(name), this, [this, name] {
            if (!m_quickLabels.remove(name))
                m_quickLabels.insert(name);
            refreshQuickAdd();
        });
        if (m_quickLabels.contains(name))
            a->setIcon(themedIcon(QStringLiteral("checkmark")));
    }
    if (!m_quickLabels.isEmpty()) {
        lMenu->addSeparator();
        lMenu->addAction(QStringLiteral("Clear Labels"), this, [this] {
            m_quickLabels.clear();
            refreshQuickAdd();
        });
    }
    lMenu->addSeparator();
    lMenu->addAction(themedIcon(QStringLiteral("pencil")), QStringLiteral("Edit Labels…"), this,
                     [this] { editQuickAddLabels(); });
}

EditMilestonesSheet* IssuesInspectorView::editQuickAddMilestones() {
    GitHubService* github = m_viewModel ? m_viewModel->gitHubService() : nullptr;
    const std::optional<QString> repo = repoFullName();
    if ((m_quickEditor && m_quickEditor->isVisible()) || !github)
        return nullptr;
    EditMilestonesSheet::Operations ops = gitHubMilestoneOperations(github, splitRepoFullName(repo));
    QPointer<IssuesInspectorView> self(this);
    // The new milestone is chosen; the menu lists it once the service's list has it.
    ops.onCreated = [self](const GitHubIssue::Milestone& milestone) {
        if (!self)
            return;
        QList<GitHubIssue::Milestone> unlisted;
        mergeCreatedMilestone(unlisted, self->m_quickMilestone, milestone, false);
        self->refreshQuickAdd();
    };
    auto* editor = new EditMilestonesSheet(
        window(), repo ? github->repoMilestones().value(*repo) : QList<GitHubIssue::Milestone>(),
        std::move(ops));
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_quickEditor = editor;
    editor->present();
    return editor;
}

EditLabelsSheet* IssuesInspectorView::editQuickAddLabels() {
    GitHubService* github = m_viewModel ? m_viewModel->gitHubService() : nullptr;
    const std::optional<QString> repo = repoFullName();
    if ((m_quickEditor && m_quickEditor->isVisible()) || !github)
        return nullptr;
    EditLabelsSheet::Operations ops = gitHubLabelOperations(github, splitRepoFullName(repo));
    QPointer<IssuesInspectorView> self(this);
    // The chosen names follow renames and deletions; a created label is chosen.
    const auto merged = [self](auto merge) {
        if (!self)
            return;
        const std::optional<QString> repo = self->repoFullName();
        GitHubService* github = self->m_viewModel ? self->m_viewModel->gitHubService() : nullptr;
        LabelSelection state{github && repo ? github->repoLabels().value(*repo) : QList<GitHubIssue::Label>(),
                             self->m_quickLabels};
        merge(state);
        self->m_quickLabels = state.selected;
        self->refreshQuickAdd();
    };
    ops.onCreated = [merged](const GitHubIssue::Label& label) {
        merged([&](LabelSelection& s) { mergeCreatedLabel(s, label); });
    };
    ops.onUpdated = [merged](const QString& previous, const GitHubIssue::Label& label) {
        merged([&](LabelSelection& s) { mergeUpdatedLabel(s, previous, label); });
    };
    ops.onDeleted = [merged](const QString& name) {
        merged([&](LabelSelection& s) { mergeDeletedLabel(s, name); });
    };
    auto* editor = new EditLabelsSheet(
        window(), repo ? github->repoLabels().value(*repo) : QList<GitHubIssue::Label>(), std::move(ops));
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_quickEditor = editor;
    editor->present();
    return editor;
}

void IssuesInspectorView::showError(const QString& message) {
    emit errorShown(message);
    AlertSpec spec;
    spec.title = QStringLiteral("Error");
    spec.message = message;
    spec.buttons = {{QStringLiteral("OK"), AlertButton::Role::cancel, {}, true, true}};
    showAlert(this, spec);
}

// ---- row actions ----

void IssuesInspectorView::toggleIssueSelection(const GitHubIssue& issue) {
    if (!m_board)
        return;
    if (m_board->selectedIssueID() == issue.id) {
        m_board->setSelectedIssueID(std::nullopt);
        m_actionPopoverIssueID.reset();
    } else {
        m_board->setSelectedIssueID(issue.id);
        m_actionPopoverIssueID = issue.id;
    }
    refresh();
}

void IssuesInspectorView::setActionPopoverPresented(const GitHubIssue& issue, bool presented) {
    if (presented)
        m_actionPopoverIssueID = issue.id;
    else if (m_actionPopoverIssueID == issue.id)
        m_actionPopoverIssueID.reset();
    updateActionPopover();
}

IssueActionPopover* IssuesInspectorView::actionPopover() const {
    return m_popover.data();
}

void IssuesInspectorView::updateActionPopover() {
    // Shown while its issue is the selected one and the pane is on screen.
    const std::optional<qint64> selected = m_board ? m_board->selectedIssueID() : std::nullopt;
    const IssueRow* row = nullptr;
    int index = -1;
    if (selected && m_actionPopoverIssueID == selected && isVisible()) {
        index = m_model->indexOfIssue(*selected);
        row = m_model->row(index);
    }
    if (!row) {
        closeActionPopover();
        return;
    }
    if (m_popover && m_popover->shows(row->issue, row->workLink))
        return; // a poll with nothing new for it
    closeActionPopover();
    const GitHubIssue issue = row->issue;
    QPointer<IssuesInspectorView> self(this);
    auto* popover = new IssueActionPopover(
        issue, row->workLink,
        [self, issue](IssueAction action) {
            if (self)
                self->runIssueAction(action, issue);
        },
        this);
    m_popover = popover;
    connect(popover, &IssueActionPopover::dismissed, this, [this, popover, issue] {
        if (m_popover == popover)
            m_popover = nullptr;
        popover->deleteLater();
        if (m_actionPopoverIssueID == issue.id)
            m_actionPopoverIssueID.reset();
    });
    m_list->scrollTo(m_model->index(index));
    const QRect visual = m_list->visualRect(m_model->index(index));
    const QPoint topLeft = m_list->viewport()->mapToGlobal(visual.topLeft());
    popover->showBeside(QRect(topLeft, visual.size()));
    loadPopoverDiff();
}

void IssuesInspectorView::closeActionPopover() {
    if (!m_popover)
        return;
    IssueActionPopover* popover = m_popover;
    m_popover = nullptr;
    // Replaced or withdrawn by the pane itself: no dismissal to report.
    popover->disconnect(this);
    popover->hide();
    popover->deleteLater();
}

void IssuesInspectorView::loadPopoverDiff() {
    if (!m_popover || !m_project)
        return;
    const std::optional<IssueWorkLink>& link = m_popover->workLink();
    if (!link || !link->branchName || link->branchName->isEmpty())
        return;
    m_popover->setDiffLoading();
    m_diffWanted = true;
    if (!m_diffRunning)
        runDiffLoads(QPointer<IssuesInspectorView>(this));
}

QCoro::Task<void> IssuesInspectorView::runDiffLoads(QPointer<IssuesInspectorView> view) {
    view->m_diffRunning = true;
    while (view && view->m_diffWanted) {
        view->m_diffWanted = false;
        QPointer<IssueActionPopover> popover = view->m_popover;
        if (!popover || !view->m_project || !popover->workLink() || !popover->workLink()->branchName)
            continue;
        const QString branch = *popover->workLink()->branchName;
        const QString path = view->m_project->path;
        std::optional<BranchDiffSummary> summary;
        try {
            std::optional<QString> base = co_await GitService::defaultBranch(path);
            if (!base) {
                const QString originMain = QStringLiteral("origin/main");
                const bool hasOriginMain = co_await GitService::verifyRef(originMain, path);
                base = hasOriginMain ? originMain : QStringLiteral("main");
            }
            const QString baseBranch = *base;
            summary = co_await GitService::branchDiffSummary(branch, baseBranch, path);
        } catch (...) {
            summary.reset();
        }
        // Only the newest request's result is shown.
        if (view && popover && popover == view->m_popover && !view->m_diffWanted)
            popover->setDiffSummary(summary);
    }
    if (view)
        view->m_diffRunning = false;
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
    runAutoLink(QPointer<IssuesInspectorView>(this));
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

void IssuesInspectorView::showContextMenu(const QPoint& pos) {
    const QModelIndex index = m_list->indexAt(pos);
    const IssueRow* row = m_model->row(index.row());
    if (!row)
        return;
    const GitHubIssue issue = row->issue; // a copy: the row may change while the menu is open
    const SnoozeDuration snooze = snoozeDurationFromStored(
        m_viewModel && m_viewModel->preferences()
            ? m_viewModel->preferences()->value(QString::fromLatin1(kSnoozeDurationKey))
            : QVariant());
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const IssueActionItem& item : issueContextMenuItems(issue, row->workLink, snooze)) {
        if (item.isDivider()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(themedIcon(item.symbol), menuText(item.title));
        const IssueAction kind = *item.action;
        connect(action, &QAction::triggered, this, [this, issue, kind] { runIssueAction(kind, issue); });
    }
    menu->popup(m_list->viewport()->mapToGlobal(pos));
}

void IssuesInspectorView::runIssueAction(IssueAction action, const GitHubIssue& issue) {
    switch (action) {
    case IssueAction::goToSession:
        goToIssueSession(issue);
        break;
    case IssueAction::switchToBranch:
        switchToIssueBranch(issue);
        break;
    case IssueAction::startSession:
        startSessionForIssue(issue);
        break;
    case IssueAction::startWorking:
        startWorkingOnIssue(issue);
        break;
    case IssueAction::createBranch:
        createBranchForIssue(issue);
        break;
    case IssueAction::edit:
        editIssue(issue);
        break;
    case IssueAction::close:
        closeIssue(issue);
        break;
    case IssueAction::reopen:
        reopenIssue(issue);
        break;
    case IssueAction::copyDescription:
        copyIssueDescription(issue);
        break;
    case IssueAction::remindQuick:
        remindAboutIssueAfterSnooze(issue);
        break;
    case IssueAction::remindCustom:
        remindAboutIssueAt(issue);
        break;
    case IssueAction::openGitHub:
        openIssueOnGitHub(issue);
        break;
    }
}

void IssuesInspectorView::editIssue(const GitHubIssue& issue) {
    if (m_editSheet)
        return;
    const std::optional<QString> repo = repoFullName();
    GitHubService* github = m_viewModel ? m_viewModel->gitHubService() : nullptr;
    EditIssueSheet::Inputs inputs;
    inputs.issue = issue;
    const QList<GitHubIssue::Label> labels =
        github && repo ? github->repoLabels().value(*repo) : QList<GitHubIssue::Label>();
    const QList<GitHubIssue::Milestone> milestones =
        github && repo ? github->repoMilestones().value(*repo) : QList<GitHubIssue::Milestone>();
    inputs.labelsForRepo = [labels](const QString&) { return labels; };
    inputs.milestonesForRepo = [milestones](const QString&) { return milestones; };
    // Owner and repository as the sheet opens: a project change while it is open changes nothing.
    const auto split = splitRepoFullName(repo);
    QPointer<GitHubService> service(github);
    const qint64 number = issue.number;
    inputs.onSave = [service, split, number](IssueSaveArguments args) -> QCoro::Task<void> {
        if (!split || !service)
            throw GitHubClientError(unlinkedRepositoryText());
        const QString owner = split->first;
        const QString name = split->second;
        co_await service->updateIssue(owner, name, number, args.title, args.body, args.labels, args.milestone,
                                      args.clearMilestone);
    };
    inputs.labelOperations = gitHubLabelOperations(github, split);
    inputs.milestoneOperations = gitHubMilestoneOperations(github, split);
    m_editSheet =
        new EditIssueSheet(window(), std::move(inputs), m_viewModel ? m_viewModel->preferences() : nullptr);
    m_editSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_editSheet->present();
}

void IssuesInspectorView::closeIssue(const GitHubIssue& issue) {
    if (m_isClosingIssue)
        return;
    const auto split = splitRepoFullName(repoFullName());
    if (!m_project || !split)
        return;
    m_isClosingIssue = true;
    m_closingIssueMessage = QStringLiteral("Closing issue…");
    refreshQuickAdd();
    runStateChange(QPointer<IssuesInspectorView>(this), split->first, split->second, issue.number, true);
}

void IssuesInspectorView::reopenIssue(const GitHubIssue& issue) {
    if (m_isClosingIssue)
        return;
    const auto split = splitRepoFullName(repoFullName());
    if (!m_project || !split)
        return;
    m_isClosingIssue = true;
    m_closingIssueMessage = QStringLiteral("Reopening issue…");
    refreshQuickAdd();
    runStateChange(QPointer<IssuesInspectorView>(this), split->first, split->second, issue.number, false);
}

QCoro::Task<void> IssuesInspectorView::runStateChange(QPointer<IssuesInspectorView> view, QString owner,
                                                      QString repo, qint64 number, bool close) {
    QPointer<GitHubService> github = view->m_viewModel ? view->m_viewModel->gitHubService() : nullptr;
    std::optional<QString> failure;
    try {
        if (!github)
            throw GitHubClientError(unlinkedRepositoryText());
        if (close)
            co_await github->closeIssue(owner, repo, number);
        else
            co_await github->reopenIssue(owner, repo, number);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!view)
        co_return;
    if (failure)
        view->showError(*failure);
    view->m_isClosingIssue = false;
    view->m_closingIssueMessage.reset();
    view->refreshQuickAdd();
}

void IssuesInspectorView::copyIssueDescription(const GitHubIssue& issue) {
    const QString text = trimmedDescription(issue);
    if (text.isEmpty())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    if (m_toasts)
        m_toasts->showToast(QStringLiteral("Copied"), GitToast::Style::success, 2.5);
}

void IssuesInspectorView::openIssueOnGitHub(const GitHubIssue& issue) {
    if (m_viewModel)
        m_viewModel->openURLString(issue.htmlUrl); // web addresses only
}

void IssuesInspectorView::startSessionForIssue(const GitHubIssue& issue) {
    const std::optional<QString> repo = repoFullName();
    if (!m_project || !repo || !m_board || !m_viewModel)
        return;
    m_viewModel->setPendingResumeSessionID(std::nullopt);
    m_board->startSession(issue, *repo, m_project->path, m_viewModel->providerFilter());
}

void IssuesInspectorView::startWorkingOnIssue(const GitHubIssue& issue) {
    if (!m_project || !m_viewModel || !m_viewModel->preferences())
        return;
    Preferences& defaults = *m_viewModel->preferences();
    if (defaults.value(QString::fromLatin1(kStartWorkSkipDialogKey)).toBool()) {
        performStartWork(issue, startWorkChoiceFromStored(
                                    defaults.value(QString::fromLatin1(kStartWorkDefaultChoiceKey))));
        return;
    }
    if (m_startWorkSheet)
        m_startWorkSheet->close();
    QPointer<IssuesInspectorView> self(this);
    auto* sheet = new StartWorkSheet(
        issue, defaults,
        [self, issue](StartWorkChoice choice) {
            if (self)
                self->performStartWork(issue, choice);
        },
        window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_startWorkSheet = sheet;
    sheet->present();
}

void IssuesInspectorView::performStartWork(const GitHubIssue& issue, StartWorkChoice choice) {
    const std::optional<QString> repo = repoFullName();
    if (!m_project || !repo || !m_board || !m_viewModel)
        return;
    if (choice == StartWorkChoice::session) {
        startSessionForIssue(issue);
        return;
    }
    runStartWorking(QPointer<IssuesInspectorView>(this), issue, *repo, m_project->path);
}

QCoro::Task<void> IssuesInspectorView::runStartWorking(QPointer<IssuesInspectorView> view, GitHubIssue issue,
                                                       QString repo, QString path) {
    QPointer<QuorvelBoardViewModel> board = view->m_board;
    QPointer<MenuBarViewModel> coordinator = view->m_viewModel;
    if (!board || !coordinator)
        co_return;
    coordinator->setPendingResumeSessionID(std::nullopt);
    std::optional<QString> failure;
    try {
        co_await board->startWorking(issue, repo, path, coordinator->providerFilter(),
                                     coordinator->gitHubService());
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (failure) {
        if (view)
            view->showError(*failure);
        co_return;
    }
    if (coordinator)
        coordinator->updateBranch(LinkResolver::branchNameForIssue(issue), path, path);
}

std::optional<ReminderTarget> IssuesInspectorView::reminderTargetFor(const GitHubIssue& issue) const {
    const std::optional<QString> repo = repoFullName();
    if (!m_project || !repo)
        return std::nullopt;
    return ReminderTarget{ReminderTarget::Issue{*repo, issue.number, issue.title}};
}

void IssuesInspectorView::remindAboutIssueAfterSnooze(const GitHubIssue& issue) {
    if (const std::optional<ReminderTarget> target = reminderTargetFor(issue); target && m_viewModel)
        runQuickReminder(QPointer<IssuesInspectorView>(this), *target);
}

QCoro::Task<void> IssuesInspectorView::runQuickReminder(QPointer<IssuesInspectorView> view,
                                                        ReminderTarget target) {
    QPointer<MenuBarViewModel> coordinator = view->m_viewModel;
    const std::optional<QString> failure = co_await coordinator->remindAfterSnooze(target);
    if (failure && view)
        view->showError(*failure);
}

void IssuesInspectorView::remindAboutIssueAt(const GitHubIssue& issue) {
    if (const std::optional<ReminderTarget> target = reminderTargetFor(issue); target && m_presentReminder)
        m_presentReminder(*target);
}

// ---- branches ----

void IssuesInspectorView::createBranchForIssue(const GitHubIssue& issue) {
    const std::optional<QString> repo = repoFullName();
    if (!m_project || !repo || !m_board || !m_viewModel)
        return;
    runCreateBranch(QPointer<IssuesInspectorView>(this), issue, *repo, m_project->path);
}

QCoro::Task<void> IssuesInspectorView::runCreateBranch(QPointer<IssuesInspectorView> view, GitHubIssue issue,
                                                       QString repo, QString path) {
    QPointer<QuorvelBoardViewModel> board = view->m_board;
    QPointer<MenuBarViewModel> coordinator = view->m_viewModel;
    std::optional<QString> failure;
    try {
        co_await board->createBranchForIssue(issue, repo, path, coordinator->gitHubService());
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (failure) {
        if (view)
            view->showError(*failure);
        co_return;
    }
    if (coordinator)
        coordinator->updateBranch(LinkResolver::branchNameForIssue(issue), path, path);
}

void IssuesInspectorView::switchToIssueBranch(const GitHubIssue& issue) {
    const std::optional<QString> repo = repoFullName();
    if (!m_project || !repo || !m_board)
        return;
    const std::optional<IssueWorkLink> link = m_board->workLink(*repo, issue.number);
    if (!link || !link->branchName || link->branchName->isEmpty())
        return;
    runSwitchBranch(QPointer<IssuesInspectorView>(this), *link->branchName, m_project->path);
}

QCoro::Task<void> IssuesInspectorView::runSwitchBranch(QPointer<IssuesInspectorView> view, QString branch,
                                                       QString path) {
    QPointer<MenuBarViewModel> coordinator = view->m_viewModel;
    std::optional<QString> failure;
    try {
        co_await quorvel::switchToIssueBranch(branch, path, [coordinator, path](const QString& b) {
            if (coordinator)
                coordinator->updateBranch(b, path, path);
        });
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (failure && view)
        view->showError(*failure);
}

void IssuesInspectorView::goToIssueSession(const GitHubIssue& issue) {
    const std::optional<QString> repo = repoFullName();
    if (!m_project || !repo || !m_board || !m_viewModel)
        return;
    const std::optional<IssueWorkLink> link = m_board->workLink(*repo, issue.number);
    if (!link || !link->sessionID || link->sessionID->isEmpty())
        return;
    runGoToSession(QPointer<IssuesInspectorView>(this), *link, m_project->path);
}

QCoro::Task<void> IssuesInspectorView::runGoToSession(QPointer<IssuesInspectorView> view, IssueWorkLink link,
                                                      QString path) {
    QPointer<MenuBarViewModel> coordinator = view->m_viewModel;
    QPointer<QuorvelBoardViewModel> board = view->m_board;
    if (link.branchName && !link.branchName->isEmpty())
        co_await switchToIssueBranchLeniently(*link.branchName, path, [coordinator, path](const QString& b) {
            if (coordinator)
                coordinator->updateBranch(b, path, path);
        });
    if (!coordinator || !board)
        co_return;
    // A session the monitor no longer lists is left alone: as a selection key its bare
    // identifier would match no row.
    const std::optional<AgentSession> session = coordinator->session(*link.sessionID);
    if (!session)
        co_return;
    coordinator->setProviderFilter(session->provider);
    board->selectSession(session, true);
}

// ---- quick add ----

void IssuesInspectorView::createQuickIssue() {
    const QString title = m_quickTitle->text().trimmed();
    if (title.isEmpty() || !m_project || m_isCreatingIssue)
        return;
    const auto split = splitRepoFullName(repoFullName());
    if (!split)
        return;
    const IssueDraft draft{title, m_quickBody->toPlainText().trimmed(), m_quickMilestone, m_quickLabels};
    m_isCreatingIssue = true;
    // The form empties at once; a failure puts it back if it is still empty then.
    m_quickTitle->clear();
    m_quickBody->clear();
    m_quickMilestone.reset();
    m_quickLabels.clear();
    refreshQuickAdd();
    runQuickAdd(QPointer<IssuesInspectorView>(this), split->first, split->second, draft);
}

QCoro::Task<void> IssuesInspectorView::runQuickAdd(QPointer<IssuesInspectorView> view, QString owner,
                                                   QString repo, IssueDraft draft) {
    QPointer<GitHubService> github = view->m_viewModel ? view->m_viewModel->gitHubService() : nullptr;
    std::optional<QString> failure;
    try {
        if (!github)
            throw GitHubClientError(unlinkedRepositoryText());
        const std::optional<QString> body =
            draft.body.isEmpty() ? std::nullopt : std::optional<QString>(draft.body);
        const std::optional<QStringList> labels =
            draft.labelNames.isEmpty()
                ? std::nullopt
                : std::optional<QStringList>(QStringList(draft.labelNames.begin(), draft.labelNames.end()));
        const std::optional<qint64> milestone = draft.milestoneNumber;
        co_await github->createIssue(owner, repo, draft.title, body, labels, milestone);
    } catch (...) {
        failure = errorDescription(std::current_exception());
        printDebugLine(QStringLiteral("[Inspector] Failed to create issue: ") + *failure);
    }
    if (!view)
        co_return;
    view->m_isCreatingIssue = false;
    if (failure) {
        const bool formEmpty = view->m_quickTitle->text().isEmpty() &&
                               view->m_quickBody->toPlainText().isEmpty() && !view->m_quickMilestone &&
                               view->m_quickLabels.isEmpty();
        if (formEmpty) {
            view->m_quickTitle->setText(draft.title);
            view->m_quickBody->setPlainText(draft.body);
            view->m_quickMilestone = draft.milestoneNumber;
            view->m_quickLabels = draft.labelNames;
        }
        view->refreshQuickAdd();
        view->showError(QStringLiteral("Couldn't add issue. ") + *failure);
        co_return;
    }
    view->refreshQuickAdd();
}

QCoro::Task<void> IssuesInspectorView::runLink(QPointer<IssuesInspectorView> view, QString path) {
    QPointer<MenuBarViewModel> vm = view->m_viewModel;
    std::optional<QString> error;
    if (vm)
        error = co_await vm->linkRepo(path);
    if (!view)
        co_return;
    view->m_linkRepoError = error;
    view->m_isLinkingRepo = false;
    view->cachesChanged();
}

QCoro::Task<void> IssuesInspectorView::runSync(QPointer<IssuesInspectorView> view) {
    QPointer<MenuBarViewModel> vm = view->m_viewModel;
    if (vm)
        co_await vm->syncIssues();
    if (!view)
        co_return;
    view->m_isSyncingIssues = false;
    view->refreshEmptyState();
}

} // namespace quorvel

namespace quorvel {

EditIssueSheet* IssuesInspectorView::editSheet() const {
    return m_editSheet.data();
}

} // namespace quorvel
