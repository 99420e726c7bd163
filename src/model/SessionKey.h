#pragma once

#include "model/AgentSession.h"
#include "model/Provider.h"

#include <QString>

#include <optional>

namespace quorvel {

// A session key names one session across the app: the provider's raw value, ":" and the
// agent's own session identifier, e.g. "claude:0f3c…".
QString sessionKey(Provider provider, const QString& sessionId);

inline QString sessionKey(const AgentSession& session) {
    return sessionKey(session.provider, session.id);
}

struct ParsedSessionKey {
    Provider provider = Provider::claude;
    QString sessionId;

    bool operator==(const ParsedSessionKey&) const = default;
};

// Leading ":" are skipped; the provider runs to the next ":" and the identifier is everything after
// it (further ":" included). A key without a known provider or without an identifier gives none.
std::optional<ParsedSessionKey> parseSessionKey(QStringView key);

// Whether two agent session identifiers name the same session. The agent may write a UUID it was
// given in another case than the launch key: identifiers shaped like UUIDs are the same session
// whatever their case.
bool sameSessionId(const QString& a, const QString& b);

} // namespace quorvel
