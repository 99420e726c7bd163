#include "views/issues/IssuesInspectorView.h"

#include "app/MenuBarViewModel.h"
#include "github/GitHubAuthService.h"
#include "views/issues/EmptyStateCard.h"

namespace quorvel {

void IssuesInspectorView::refreshEmptyState() {
    const bool connected = m_viewModel && m_viewModel->gitHubAuthService() &&
                           m_viewModel->gitHubAuthService()->isAuthenticated();
    const InspectorEmptyState state = inspectorEmptyState(m_project.has_value(), hasActiveFilters(m_filter),
                                                          repoFullName().has_value(), connected);
    const EmptyStateText text = emptyStateText(state, m_filter.selectedTab);
    m_empty->setSymbol(text.symbol);
    m_empty->setTitle(text.title);
    m_empty->setMessage(text.message);
    m_empty->setPromptShown(text.prompt != EmptyStateText::Prompt::none);
    using Note = EmptyStateCard::Note;
    if (text.prompt == EmptyStateText::Prompt::link) {
        // Linking: the progress line alone; then the failure in red with "Try Again".
        m_empty->setNote(Note::failure, m_isLinkingRepo ? QString() : m_linkRepoError.value_or(QString()));
        m_empty->setProgress(m_isLinkingRepo ? QStringLiteral("Detecting repository…") : QString());
        if (m_isLinkingRepo)
            m_empty->setButton(QString(), QString());
        else if (m_linkRepoError)
            m_empty->setButton(QStringLiteral("Try Again"), QStringLiteral("arrow.clockwise"));
        else
            m_empty->setButton(QStringLiteral("Link Repository"), QStringLiteral("link.badge.plus"));
    } else if (text.prompt == EmptyStateText::Prompt::sync) {
        using S = RepositoryLinker::IssueSyncStatus;
        const S status = m_viewModel ? m_viewModel->linker()->issueSyncStatus() : S::idle;
        QString hint = QStringLiteral("Issues not appearing? Try syncing with GitHub.");
        if (status == S::notAuthenticated)
            hint = QStringLiteral("GitHub is not connected. Sign in via Settings.");
        else if (status == S::noReposLinked)
            hint = QStringLiteral("No repositories are linked. Add one in Settings.");
        m_empty->setNote(Note::hint, hint);
        m_empty->setProgress(m_isSyncingIssues ? QStringLiteral("Syncing...") : QString());
        if (m_isSyncingIssues)
            m_empty->setButton(QString(), QString());
        else
            m_empty->setButton(QStringLiteral("Sync Issues"),
                               QStringLiteral("arrow.trianglehead.2.counterclockwise"));
    }
}

QCoro::Task<void> IssuesInspectorView::runLink(QPointer<IssuesInspectorView> view, QString path) {
    QPointer<MenuBarViewModel> vm = view->m_viewModel;
    std::optional<QString> error;
    if (vm)
        error = co_await vm->linker()->linkRepo(path);
    if (!view)
        co_return;
    view->m_linkRepoError = error;
    view->m_isLinkingRepo = false;
    view->cachesChanged();
}

QCoro::Task<void> IssuesInspectorView::runSync(QPointer<IssuesInspectorView> view) {
    QPointer<MenuBarViewModel> vm = view->m_viewModel;
    if (vm)
        co_await vm->linker()->syncIssues();
    if (!view)
        co_return;
    view->m_isSyncingIssues = false;
    view->refreshEmptyState();
}

} // namespace quorvel
