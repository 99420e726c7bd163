#pragma once

// A board window on a real coordinator: a fake HOME with two Claude sessions in a real git working
// copy, and a fake "claude" first on the PATH that records each start and, for a new session,
// writes the session's history line as the agent does (its identifier in lower case).
#include "app/MenuBarViewModel.h"
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/FakeCalendarBackend.h"
#include "support/TempGitRepo.h"
#include "support/TempHome.h"
#include "terminal/EmbeddedTerminalManager.h"
#include "views/board/BoardWindow.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace quorvel::test {

inline constexpr auto kFirstSession = "0a1b2c3d-1111-2222-3333-444455556666";
inline constexpr auto kSecondSession = "9f8e7d6c-1111-2222-3333-444455556666";

// One line "<pid> <arguments>" per start in ~/agent-runs.log; a new session's history line (held
// back while ~/agent-hold exists); then the agent waits. While ~/agent-fails exists it ends with
// 127 before writing anything (at once, or when it appears while held); while ~/agent-exits
// exists it ends after writing.
inline constexpr auto kFakeAgent = R"SH(#!/bin/bash
echo "$$ $*" >> "$HOME/agent-runs.log"
if [ -e "$HOME/agent-fails" ]; then exit 127; fi
id=""; previous=""
for argument in "$@"; do
    if [ "$previous" = "--session-id" ]; then id="$argument"; fi
    previous="$argument"
done
if [ -n "$id" ]; then
    while [ -e "$HOME/agent-hold" ]; do
        if [ -e "$HOME/agent-fails" ]; then exit 127; fi
        sleep 0.05
    done
    lower=$(printf '%s' "$id" | tr 'A-Z' 'a-z')
    mkdir -p "$HOME/.claude"
    printf '{"display":"Started here","pastedContents":{},"timestamp":%s,"project":"%s","sessionId":"%s"}\n' \
        "$(date +%s%3N)" "$PWD" "$lower" >> "$HOME/.claude/history.jsonl"
fi
echo "agent ready: $*"
if [ -e "$HOME/agent-exits" ]; then exit 0; fi
exec sleep 300
)SH";

// Puts the fake agent first on the PATH (the agent is looked up once per process: call it before
// anything starts a terminal).
inline void installFakeAgent(const QTemporaryDir& bin) {
    QLoggingCategory::setFilterRules(QStringLiteral("com.tavrik.Quorvel.*.debug=false"));
    QFile file(bin.filePath(QStringLiteral("claude")));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the fake agent");
    file.write(kFakeAgent);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", bin.path().toUtf8() + ':' + qgetenv("PATH"));
}

struct BoardFixture {
    std::unique_ptr<TempHome> home = std::make_unique<TempHome>();
    std::unique_ptr<TempGitRepo> repo = std::make_unique<TempGitRepo>();
    std::unique_ptr<MenuBarViewModel> coordinator;
    // The calendar store the coordinator's calendar service and reminder writer use.
    FakeCalendarBackend* calendarStore = nullptr;
    QPointer<BoardWindow> board;
    QStringList opened;
    QList<AnalyticsSignal> sent;

    // `withSessions` false: a HOME without any agent session.
    explicit BoardFixture(bool withSessions = true) {
        if (withSessions) {
            AgentHomeBuilder agent(home->path());
            const QDateTime now = QDateTime::currentDateTimeUtc();
            agent.addPrompt(QString::fromLatin1(kFirstSession), repo->path(),
                            QStringLiteral("Fix the login page"), now.addSecs(-120));
            agent.addPrompt(QString::fromLatin1(kSecondSession), repo->path(),
                            QStringLiteral("Write the docs"), now.addSecs(-60));
        }
        coordinator = std::make_unique<MenuBarViewModel>(nullptr, [this] {
            calendarStore = new FakeCalendarBackend;
            calendarStore->lists = {CalendarInfo{"q", "Quorvel", std::nullopt, "On This Computer"}};
            return calendarStore;
        });
        coordinator->settings()->setRunToolPreset(RunToolPreset::web);
        coordinator->sessionMonitor()->startMonitoring();
        if (withSessions) {
            QDeadlineTimer deadline(10000);
            while (!coordinator->session(QString::fromLatin1(kSecondSession)) && !deadline.hasExpired())
                QTest::qWait(20);
        } else {
            QTest::qWait(200);
        }
    }

    ~BoardFixture() {
        delete board;
        coordinator->embeddedTerminalManager()->terminateAllTerminals();
        coordinator.reset();
    }

    BoardWindow* openBoard() {
        BoardWindow::Environment environment;
        environment.sendSignal = [this](AnalyticsSignal signal) { sent << signal; };
        board = new BoardWindow(
            coordinator.get(), [this](const QString& id) { opened << id; }, environment);
        board->show();
        if (!QTest::qWaitForWindowExposed(board))
            return nullptr;
        QCoreApplication::processEvents();
        return board;
    }

    AgentSession session(const QString& id) const {
        const auto found = coordinator->session(id);
        return found ? *found : AgentSession{};
    }

    QStringList agentRuns() const {
        QFile log(home->filePath(QStringLiteral("agent-runs.log")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

} // namespace quorvel::test
