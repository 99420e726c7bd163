#include "system/AnalyticsStartup.h"

#include "system/AnalyticsClient.h"
#include "system/KeychainStore.h"
#include "system/SecretService.h"

#include <QPointer>
#include <QUuid>

namespace quorvel {

QCoro::Task<void> configureAnalytics() {
    return configureAnalytics(&AnalyticsClient::shared(), AnalyticsClient::buildAppId());
}

QCoro::Task<void> configureAnalytics(AnalyticsClient* client, QString appId, QString item) {
    QPointer<AnalyticsClient> guard(client);
    client->configure(appId);

    std::optional<QString> deviceId = co_await KeychainStore::load(item);
    if (!deviceId) {
        deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        // This runs at every start, before the user has done anything: the identifier is kept
        // only where that needs no new keyring and no password prompt. Otherwise the next
        // launch makes a new one.
        if (co_await SecretService::defaultCollectionIsUnlocked()) {
            try {
                co_await KeychainStore::save(item, *deviceId);
            } catch (const KeychainError&) {
            }
        }
    }
    if (!guard)
        co_return;
    client->setDefaultUser(*deviceId);
    client->send(AnalyticsSignal::appLaunched);
}

} // namespace quorvel
