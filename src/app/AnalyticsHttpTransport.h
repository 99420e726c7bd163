#pragma once

#include "system/AnalyticsClient.h"

class QNetworkAccessManager;

namespace quorvel {

// The HTTP delivery of usage-analytics signals: each body is POSTed as JSON to the endpoint;
// replies and failures are dropped (analytics never bothers the user). Install it on the
// shared client before configureAnalytics(); `network` must outlive the client's use of it.
AnalyticsClient::Transport analyticsHttpTransport(QNetworkAccessManager* network);

} // namespace quorvel
