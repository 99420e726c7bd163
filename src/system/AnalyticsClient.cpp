#include "system/AnalyticsClient.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace quorvel {

QString AnalyticsClient::buildAppId() {
    return QStringLiteral(QUORVEL_ANALYTICS_APP_ID);
}

QUrl AnalyticsClient::buildEndpoint() {
    return QUrl(QStringLiteral(QUORVEL_ANALYTICS_ENDPOINT));
}

AnalyticsClient& AnalyticsClient::shared() {
    static AnalyticsClient* client = new AnalyticsClient(buildEndpoint());
    return *client;
}

AnalyticsClient::AnalyticsClient(QUrl endpoint, QObject* parent)
    : QObject(parent) {
    // Only web endpoints: anything else in the build setting means "no endpoint".
    if (endpoint.isValid() &&
        (endpoint.scheme() == QLatin1String("https") || endpoint.scheme() == QLatin1String("http")))
        m_endpoint = std::move(endpoint);
}

void AnalyticsClient::configure(const QString& appId) {
    const bool isUuid = appId.size() == 36 && !QUuid::fromString(appId).isNull();
    m_appId = isUuid ? appId : QString();
}

void AnalyticsClient::setDefaultUser(const QString& user) {
    m_defaultUser = user;
}

void AnalyticsClient::setTransport(Transport transport) {
    m_transport = std::move(transport);
}

QByteArray AnalyticsClient::body(const QString& name, const QVariantMap& parameters) const {
    const QJsonObject object{
        {QStringLiteral("appId"), m_appId},
        {QStringLiteral("user"), m_defaultUser},
        {QStringLiteral("signal"), name},
        {QStringLiteral("parameters"), QJsonObject::fromVariantMap(parameters)},
        {QStringLiteral("sentAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void AnalyticsClient::send(const QString& name, const QVariantMap& parameters) {
    if (m_endpoint.isEmpty() || !isConfigured() || !m_transport)
        return;
    m_transport(m_endpoint, body(name, parameters));
}

void AnalyticsClient::send(AnalyticsSignal signal, const QVariantMap& parameters) {
    send(rawValue(signal), parameters);
}

} // namespace quorvel
