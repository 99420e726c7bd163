#include "git/GitCommand.h"

#include "system/ShellExecutor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

#include <coroutine>
#include <memory>
#include <vector>

namespace quorvel::gitcommand {

namespace {

const QString kGit = QStringLiteral("git");

std::chrono::milliseconds& queryTimeLimitValue() {
    static std::chrono::milliseconds limit = std::chrono::seconds(20);
    return limit;
}

// One running query that later identical queries join. Main thread only.
struct SharedQuery {
    bool done = false;
    std::optional<QByteArray> result;
    std::vector<std::coroutine_handle<>> waiters;
};

QHash<QString, std::shared_ptr<SharedQuery>>& runningQueries() {
    static QHash<QString, std::shared_ptr<SharedQuery>> queries;
    return queries;
}

struct JoinAwaiter {
    std::shared_ptr<SharedQuery> query;

    bool await_ready() const noexcept { return query->done; }
    void await_suspend(std::coroutine_handle<> handle) { query->waiters.push_back(handle); }
    std::optional<QByteArray> await_resume() const { return query->result; }
};

QString queryKey(const QString& directory, const QStringList& arguments) {
    return directory + QChar(u'\0') + arguments.join(QChar(u'\0'));
}

// Why git may not run in `directory`, or none when it may. With no folder or one that is gone,
// git would run in the app's own folder (or fail in a confusing way), so neither reaches git.
std::optional<QString> refusedDirectory(const QString& directory) {
    if (directory.isEmpty())
        return QStringLiteral("no working folder was given");
    if (!QFileInfo(directory).isDir())
        return QStringLiteral("the working folder %1 does not exist").arg(directory);
    return std::nullopt;
}

} // namespace

QProcessEnvironment gitEnvironment(bool readOnly) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    if (readOnly)
        environment.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    return environment;
}

QCoro::Task<std::optional<QByteArray>> query(QString directory, QStringList arguments) {
    if (refusedDirectory(directory))
        co_return std::nullopt;
    const QString key = queryKey(directory, arguments);
    if (const auto running = runningQueries().value(key)) {
        JoinAwaiter join{running};
        co_return co_await join;
    }

    auto shared = std::make_shared<SharedQuery>();
    runningQueries().insert(key, shared);
    std::optional<QByteArray> result;
    try {
        const std::optional<QString> workingDirectory = directory;
        const QProcessEnvironment environment = gitEnvironment(true);
        const std::chrono::milliseconds limit = queryTimeLimitValue();
        result = co_await ShellExecutor::runProgramBytesWithin(kGit, arguments, workingDirectory, environment,
                                                               limit);
    } catch (const ShellError&) {
        result = std::nullopt;
    }
    if (runningQueries().value(key) == shared)
        runningQueries().remove(key);
    shared->done = true;
    shared->result = result;
    for (const std::coroutine_handle<> waiter : std::exchange(shared->waiters, {})) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
    co_return result;
}

std::chrono::milliseconds queryTimeLimit() {
    return queryTimeLimitValue();
}

void setQueryTimeLimit(std::chrono::milliseconds limit) {
    queryTimeLimitValue() = limit;
}

QCoro::Task<std::optional<QString>> queryText(QString directory, QStringList arguments) {
    const std::optional<QByteArray> output = co_await query(directory, arguments);
    if (!output)
        co_return std::nullopt;
    co_return ShellExecutor::decodeOutput(*output);
}

QCoro::Task<QString> action(QString directory, QStringList arguments, QProcessEnvironment extraEnvironment,
                            CancellationHandle cancellation) {
    if (const std::optional<QString> reason = refusedDirectory(directory))
        throw ShellError::launchFailed(kGit, *reason);
    QProcessEnvironment environment = gitEnvironment(false);
    const QStringList extraKeys = extraEnvironment.keys();
    for (const QString& name : extraKeys)
        environment.insert(name, extraEnvironment.value(name));
    const std::optional<QString> workingDirectory = directory;
    co_return co_await ShellExecutor::runProgramCancellable(kGit, arguments, workingDirectory, environment,
                                                            cancellation);
}

QCoro::Task<QString> action(QString directory, QStringList arguments, QProcessEnvironment extraEnvironment) {
    return action(std::move(directory), std::move(arguments), std::move(extraEnvironment),
                  CancellationHandle());
}

QCoro::Task<QString> action(QString directory, QStringList arguments) {
    return action(std::move(directory), std::move(arguments), QProcessEnvironment());
}

} // namespace quorvel::gitcommand
