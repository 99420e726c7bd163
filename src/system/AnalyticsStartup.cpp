#include "system/AnalyticsStartup.h"

#include "system/AnalyticsClient.h"
#include "system/KeychainStore.h"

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
        try {
            co_await KeychainStore::save(item, *deviceId);
        } catch (const KeychainError&) {
            // Not kept: the next launch makes a new identifier.
        }
    }
    if (!guard)
        co_return;
    client->setDefaultUser(*deviceId);
    client->send(AnalyticsSignal::appLaunched);
}

} // namespace quorvel
