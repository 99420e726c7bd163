#pragma once

#include "model/AgentSession.h"
#include "model/BoardMode.h"
#include "model/GitHubIssue.h"
#include "model/MonitoredRepo.h"
#include "model/PlanItem.h"
#include "model/Project.h"
#include "model/Provider.h"
#include "model/StartWorkChoice.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

class MenuBarViewModel;
class PlanViewModel;
class QuorvelBoardViewModel;

// Starting agent work on a plan item, and switching to an item's live session.
class PlanStartWork {
public:
    struct Inputs {
        MenuBarViewModel* viewModel = nullptr;
        PlanViewModel* planViewModel = nullptr;
        QuorvelBoardViewModel* boardViewModel = nullptr;
        std::function<void(BoardMode)> setBoardMode;
    };

    // What a start asks of its screen.
    struct Outcome {
        // "Could Not Start" with this message.
        std::optional<QString> error;
        // Ask how to start (the start-work sheet) for this issue.
        std::optional<GitHubIssue> askFor;
        // Start at once with the remembered choice.
        std::optional<GitHubIssue> startNow;
        StartWorkChoice choice = StartWorkChoice::working;
    };

    explicit PlanStartWork(Inputs inputs);

    // The start button of a focused item: the cached open issue, then the remembered choice or
    // the question.
    Outcome startWork(const PlanItem& item) const;
    // The start itself: a plain session at once, or an isolated one on the issue's own branch.
    // Links the new session to the item and shows the board's sessions. Gives the error text.
    QCoro::Task<std::optional<QString>> startWorkDirectly(GitHubIssue issue, PlanItem item,
                                                          StartWorkChoice choice);
    // Shows the item's live session: of the current provider if any, else the latest active.
    // False when none of its sessions is known.
    bool switchToSession(const PlanItem& item) const;

    static QString missingIssueMessage(const PlanItem& item);
    static QString missingProjectMessage(const PlanItem& item);
    // The local folder of the linked repository `repoFullName`, when it has one that exists.
    static std::optional<QString> linkedCheckout(const QList<MonitoredRepo>& repos,
                                                 const QString& repoFullName);
    // The session to switch to among the item's live sessions.
    static std::optional<AgentSession> chooseSession(const QList<Project>& projects, const PlanItem& item,
                                                     Provider preferred);

private:
    void linkAndSwitch(const QUuid& itemID) const;

    Inputs m_inputs;
};

} // namespace quorvel
