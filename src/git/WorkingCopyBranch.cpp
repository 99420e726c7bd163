#include "git/WorkingCopyBranch.h"

#include "git/GitService.h"
#include "system/StartTask.h"

#include <QPointer>

namespace quorvel {

WorkingCopyBranch::WorkingCopyBranch(Record record, QObject* parent)
    : QObject(parent)
    , m_record(std::move(record)) {}

void WorkingCopyBranch::follow(const std::optional<QString>& workingCopy, const QString& projectPath) {
    if (workingCopy == m_workingCopy && projectPath == m_projectPath)
        return;
    m_workingCopy = workingCopy;
    m_projectPath = projectPath;
    refresh();
}

void WorkingCopyBranch::refresh() {
    if (!m_workingCopy || m_workingCopy->isEmpty())
        return;
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    startTask(this, "read the checked-out branch", read(QPointer<WorkingCopyBranch>(this)));
}

QCoro::Task<void> WorkingCopyBranch::read(QPointer<WorkingCopyBranch> self) {
    self->m_reading = true;
    const QString workingCopy = *self->m_workingCopy;
    const QString projectPath = self->m_projectPath;
    const std::optional<QString> branch = co_await GitService::currentBranch(workingCopy);
    if (!self)
        co_return;
    self->m_reading = false;
    // A read for a working copy the board has left is of no use: the new one is read next.
    if (branch && !branch->isEmpty() && self->m_workingCopy == workingCopy &&
        self->m_projectPath == projectPath)
        self->m_record(workingCopy, projectPath, *branch);
    emit self->readFinished();
    if (self->m_readAgain) {
        self->m_readAgain = false;
        self->refresh();
    }
}

} // namespace quorvel
