#pragma once

#include <QThreadPool>

#include <chrono>

namespace quorvel {

// The threads that read the agents' files (refreshes, the events file replay, transcript
// verdicts). A read there may not return (a hung network mount), so this pool is never destroyed
// and never waited for at exit, unlike Qt's global pool; its work must use no function-local
// static that exit could destroy under it.
QThreadPool& agentFilePool();

// At quit: refuses every further agent-file call (see BlockedReads), so work under way ends
// quickly, and waits at most `patience` for it. Work stuck in a call is left behind.
void finishAgentFileWork(std::chrono::milliseconds patience);

} // namespace quorvel
