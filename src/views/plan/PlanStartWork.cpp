#include "views/plan/PlanStartWork.h"

#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "github/GitHubService.h"
#include "model/SessionKey.h"
#include "sessions/SessionMonitor.h"
#include "system/Preferences.h"
#include "views/common/IssueBranchWork.h"
#include "views/plan/PlanViewModel.h"

#include <QFileInfo>
#include <QPointer>

namespace quorvel {

PlanStartWork::PlanStartWork(Inputs inputs)
    : m_inputs(std::move(inputs)) {}

QString PlanStartWork::missingIssueMessage(const PlanItem& item) {
    return QStringLiteral("Could not find issue #%1 in %2. Try syncing issues first.")
        .arg(item.issueNumber)
        .arg(item.repoFullName);
}

QString PlanStartWork::missingProjectMessage(const PlanItem& item) {
    return QStringLiteral("Could not find a project linked to %1.").arg(item.repoFullName);
}

std::optional<QString> PlanStartWork::linkedCheckout(const QList<MonitoredRepo>& repos,
                                                     const QString& repoFullName) {
    for (const MonitoredRepo& repo : repos) {
        if (repo.fullName().compare(repoFullName, Qt::CaseInsensitive) != 0 || repo.localPath.isEmpty())
            continue;
        if (QFileInfo(repo.localPath).isDir())
            return repo.localPath;
    }
    return std::nullopt;
}

PlanStartWork::Outcome PlanStartWork::startWork(const PlanItem& item) const {
    std::optional<GitHubIssue> issue;
    for (const GitHubIssue& open : m_inputs.viewModel->gitHubService()->issues().value(item.repoFullName)) {
        if (open.number == item.issueNumber) {
            issue = open;
            break;
        }
    }
    Outcome outcome;
    if (!issue) {
        outcome.error = missingIssueMessage(item);
        return outcome;
    }
    Preferences* defaults = m_inputs.viewModel->preferences();
    if (!defaults->boolean(QLatin1String(kStartWorkSkipDialogKey), false)) {
        outcome.askFor = issue;
        return outcome;
    }
    outcome.startNow = issue;
    outcome.choice = startWorkChoiceFromStored(defaults->value(QLatin1String(kStartWorkDefaultChoiceKey)));
    return outcome;
}

QCoro::Task<std::optional<QString>> PlanStartWork::startWorkDirectly(GitHubIssue issue, PlanItem item,
                                                                     StartWorkChoice choice) {
    MenuBarViewModel* coordinator = m_inputs.viewModel;
    std::optional<QString> projectPath;
    for (const Project& project : coordinator->sessionMonitor()->projects()) {
        if (coordinator->linker()->repoFullName(project.path) == item.repoFullName) {
            projectPath = project.path;
            break;
        }
    }
    // No session has run in the repository's folder yet: its linked checkout still is one.
    if (!projectPath)
        projectPath = linkedCheckout(coordinator->linker()->fetchRepos(), item.repoFullName);
    if (!projectPath)
        co_return missingProjectMessage(item);
    QPointer<QuorvelBoardViewModel> board(m_inputs.boardViewModel);
    const Provider provider = coordinator->settings()->providerFilter();
    if (choice == StartWorkChoice::session) {
        board->startSession(issue, item.repoFullName, *projectPath, provider);
        linkAndSwitch(item.id);
        co_return std::nullopt;
    }
    // The task finishes and links the item even when the plan screen has gone meanwhile.
    const Inputs inputs = m_inputs;
    QPointer<PlanViewModel> plan(inputs.planViewModel);
    QPointer<MenuBarViewModel> coordinatorGuard(coordinator);
    QString repo = item.repoFullName;
    QString path = *projectPath;
    const std::optional<QString> failure =
        co_await workOnIssueBranch(board, coordinatorGuard, issue, repo, path, IssueBranchWork::startWorking);
    if (failure)
        co_return failure;
    if (!board || !plan)
        co_return std::nullopt;
    PlanStartWork(inputs).linkAndSwitch(item.id);
    co_return std::nullopt;
}

void PlanStartWork::linkAndSwitch(const QUuid& itemID) const {
    QuorvelBoardViewModel* board = m_inputs.boardViewModel;
    QString key;
    if (board->primarySelectedSessionKey())
        key = *board->primarySelectedSessionKey();
    else if (!board->selectedSessionIDs().isEmpty())
        key = *board->selectedSessionIDs().cbegin();
    // Items are linked by the bare session identifier.
    if (const auto parsed = parseSessionKey(key))
        key = parsed->sessionId;
    m_inputs.planViewModel->markInProgress(itemID, key);
    if (m_inputs.setBoardMode)
        m_inputs.setBoardMode(BoardMode::sessions);
}

std::optional<AgentSession> PlanStartWork::chooseSession(const QList<Project>& projects, const PlanItem& item,
                                                         Provider preferred) {
    QList<AgentSession> candidates;
    for (const Project& project : projects)
        for (const AgentSession& session : project.sessions)
            if (item.linkedSessionIDs.contains(session.id))
                candidates.append(session);
    if (candidates.isEmpty())
        return std::nullopt;
    for (const AgentSession& session : candidates)
        if (session.provider == preferred)
            return session;
    const AgentSession* latest = &candidates.first();
    for (const AgentSession& session : candidates)
        if (session.lastActive > latest->lastActive)
            latest = &session;
    return *latest;
}

bool PlanStartWork::switchToSession(const PlanItem& item) const {
    MenuBarViewModel* coordinator = m_inputs.viewModel;
    const auto session = chooseSession(coordinator->sessionMonitor()->projects(), item,
                                       coordinator->settings()->providerFilter());
    if (!session)
        return false;
    coordinator->settings()->setProviderFilter(session->provider);
    m_inputs.boardViewModel->selectSession(*session, true);
    if (m_inputs.setBoardMode)
        m_inputs.setBoardMode(BoardMode::sessions);
    return true;
}

} // namespace quorvel
