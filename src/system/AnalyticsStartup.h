#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace quorvel {

class AnalyticsClient;

// The keychain item holding the anonymous device identifier.
inline constexpr char analyticsDeviceIdItem[] = "quorvel-device-id";

// Starts usage analytics once at launch: configures the shared client with the build's app
// identifier, makes the device identifier (kept in the keychain, made on first launch, stored
// only into an unlocked default keyring so that a start never asks to create or unlock one) its
// default user, and sends "App.Launched". The keychain is asynchronous, so this returns a task;
// callers may start it and not wait. Reports nothing.
QCoro::Task<void> configureAnalytics();
// The same for a given client, app identifier and keychain item (tests).
QCoro::Task<void> configureAnalytics(AnalyticsClient* client, QString appId,
                                     QString deviceIdItem = QString::fromLatin1(analyticsDeviceIdItem));

} // namespace quorvel
