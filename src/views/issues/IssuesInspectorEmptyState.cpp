#include "views/issues/IssuesInspectorView.h"

#include "app/MenuBarViewModel.h"
#include "github/GitHubAuthService.h"
#include "views/common/EmptyState.h"
#include "views/issues/PaintedControls.h"
#include "views/issues/ProgressCaption.h"

#include <QLabel>
#include <QPushButton>

namespace quorvel {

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
            m_promptButton->setIcon(secondaryIcon(m_linkRepoError ? QStringLiteral("arrow.clockwise")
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
            m_promptButton->setIcon(secondaryIcon(QStringLiteral("arrow.trianglehead.2.counterclockwise")));
            m_promptButton->show();
        }
    }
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
