#include "system/StartTask.h"

#include "system/AtomicFileWrite.h"
#include "system/Logging.h"
#include "system/MonitoredRepoStore.h"

#include <exception>

namespace quorvel::startTaskDetail {

void logFailure(const char* name, const char* contextClass) {
    QString what;
    try {
        throw;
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
