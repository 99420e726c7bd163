#include "system/AgentFilePool.h"

#include "system/BlockedReads.h"

#include <QThread>

namespace quorvel {

QThreadPool& agentFilePool() {
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setThreadPriority(QThread::LowPriority);
        made->setMaxThreadCount(qMax(2, QThread::idealThreadCount() / 2));
        return made;
    }();
    return *pool;
}

void finishAgentFileWork(std::chrono::milliseconds patience) {
    BlockedReads::stopAll();
    agentFilePool().waitForDone(int(patience.count()));
}

} // namespace quorvel
