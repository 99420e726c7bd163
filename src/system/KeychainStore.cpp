#include "system/KeychainStore.h"

#include "system/SecretService.h"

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

// The attributes QtKeychain gives an item on the Secret Service.
QMap<QString, QString> itemAttributes(const QString& key) {
    return {{QStringLiteral("user"), key}, {QStringLiteral("server"), QString::fromLatin1(serviceName)}};
}

} // namespace

QCoro::Task<ReadResult> read(QString key) {
    const std::optional<QString> value = co_await load(key);
    if (value)
        co_return ReadResult{ReadResult::Status::found, value};
    const QMap<QString, QString> attributes = itemAttributes(key);
    switch (co_await SecretService::itemState(attributes)) {
    case SecretService::ItemState::locked:
        co_return ReadResult{ReadResult::Status::locked, std::nullopt};
    case SecretService::ItemState::noService:
        co_return ReadResult{ReadResult::Status::noService, std::nullopt};
    case SecretService::ItemState::absent:
    case SecretService::ItemState::unlocked:
        break;
    }
    co_return ReadResult{ReadResult::Status::missing, std::nullopt};
}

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
    if (job->error() == QKeychain::NoError)
        co_return;
    const int status = int(job->error());
    const QMap<QString, QString> attributes = itemAttributes(key);
    if (co_await SecretService::itemState(attributes) == SecretService::ItemState::noService)
        throw KeychainError::noKeyringService();
    throw KeychainError::saveFailed(status);
}

QCoro::Task<void> remove(QString key) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(key);
    co_await finish(job.get());
    const QKeychain::Error error = job->error();
    // The store's word is not enough: with the keyring locked and its prompt cancelled, it
    // reports "no such item" and the item stays. What is still there decides.
    const QMap<QString, QString> attributes = itemAttributes(key);
    switch (co_await SecretService::itemState(attributes)) {
    case SecretService::ItemState::absent:
        co_return;
    case SecretService::ItemState::locked:
        throw KeychainError::keyringLocked();
    case SecretService::ItemState::noService:
        if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
            co_return; // another store than the Secret Service, which said it is done
        throw KeychainError::noKeyringService();
    case SecretService::ItemState::unlocked:
        break;
    }
    throw KeychainError::deleteFailed(int(error == QKeychain::NoError ? QKeychain::OtherError : error));
}

} // namespace quorvel::KeychainStore
