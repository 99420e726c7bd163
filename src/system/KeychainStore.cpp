#include "system/KeychainStore.h"

#include <QCoro/QCoroSignal>
#include <QStringDecoder>

#include <qt6keychain/keychain.h>

#include <memory>

namespace quorvel::KeychainStore {

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename Job>
std::unique_ptr<Job, DeleteLater> makeJob(const QString& key) {
    std::unique_ptr<Job, DeleteLater> job(new Job(QString::fromLatin1(serviceName)));
    // The job is ours until its result has been read; QtKeychain would delete it on finishing.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for it. QtKeychain starts jobs from the event loop, so the signal
// cannot fire before the wait is in place.
QCoro::Task<void> finish(QKeychain::Job* job) {
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

// Text with an unpaired surrogate has no exact UTF-8 form.
bool isWellFormed(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

} // namespace

QCoro::Task<std::optional<QString>> load(QString key) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(key);
    co_await finish(job.get());
    if (job->error() != QKeychain::NoError)
        co_return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(job->binaryData());
    if (decoder.hasError())
        co_return std::nullopt;
    co_return text;
}

QCoro::Task<void> save(QString key, QString value) {
    // A lone surrogate cannot be encoded without loss, and the store keeps text up to the first
    // NUL: either would silently store something else.
    if (!isWellFormed(value) || value.contains(QChar(0)))
        throw KeychainError::encodingFailed();

    auto job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(value);
    co_await finish(job.get());
    if (job->error() != QKeychain::NoError)
        throw KeychainError::saveFailed(int(job->error()));
}

QCoro::Task<void> remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(key);
    co_await finish(job.get());
    const QKeychain::Error error = job->error();
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        throw KeychainError::deleteFailed(int(error));
}

} // namespace quorvel::KeychainStore
