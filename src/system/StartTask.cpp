#include "system/StartTask.h"

#include "system/AtomicFileWrite.h"
#include "system/Logging.h"
#include "system/MonitoredRepoStore.h"

#include <QException>

#include <exception>

namespace quorvel::startTaskDetail {

void logFailure(const char* name, const char* contextClass) {
    QString what;
    try {
        try {
            throw;
        } catch (const QUnhandledException& wrapped) {
            // What work on a thread pool threw, carried over by QFuture.
            if (wrapped.exception())
                std::rethrow_exception(wrapped.exception());
            throw;
        }
    } catch (const std::exception& error) {
        what = QString::fromUtf8(error.what());
    } catch (const MonitoredRepoStoreError& error) {
        what = error.description();
    } catch (const FileWriteError& error) {
        what = error.message;
    } catch (...) {
        what = QStringLiteral("an exception of unknown type");
    }
    qCWarning(lcTasks).nospace().noquote()
        << "Task \"" << name << "\" of " << contextClass << " failed: " << what;
}

} // namespace quorvel::startTaskDetail
