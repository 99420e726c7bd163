#pragma once

#include "model/AnalyticsSignal.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace quorvel {

// The app's own small usage-analytics client: named signals, with the app's identifier and an
// anonymous device identifier as the user, posted as JSON to an endpoint set at build time.
// Without an endpoint, or without a valid app identifier, nothing leaves the machine.
//
// The HTTP delivery is a transport installed by the application (this library has no network
// access of its own); with an endpoint but no transport, nothing is sent either. Fire and
// forget: sending never fails to the caller. Main thread.
class AnalyticsClient : public QObject {
    Q_OBJECT
public:
    // Delivers one signal's JSON body to the endpoint.
    using Transport = std::function<void(const QUrl& endpoint, const QByteArray& body)>;

    // The app identifier and endpoint of this build.
    static QString buildAppId();
    static QUrl buildEndpoint();

    // The client the app sends through, on the build's endpoint.
    static AnalyticsClient& shared();

    explicit AnalyticsClient(QUrl endpoint, QObject* parent = nullptr);

    // Sets the app identifier; only a UUID text (36 characters) enables sending.
    void configure(const QString& appId);
    void setDefaultUser(const QString& user);
    void setTransport(Transport transport);

    bool isConfigured() const { return !m_appId.isEmpty(); }
    QString appId() const { return m_appId; }
    QString defaultUser() const { return m_defaultUser; }
    QUrl endpoint() const { return m_endpoint; }

    // Sends a named signal with optional parameters (text values).
    void send(const QString& name, const QVariantMap& parameters = {});
    void send(AnalyticsSignal signal, const QVariantMap& parameters = {});

    // The JSON body of one signal (what a transport posts).
    QByteArray body(const QString& name, const QVariantMap& parameters) const;

private:
    QUrl m_endpoint;
    QString m_appId;
    QString m_defaultUser;
    Transport m_transport;
};

} // namespace quorvel
