#pragma once

#include "model/EnumCoding.h"
#include "model/Provider.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHashFunctions>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quorvel {

// The key under which the session monitor keeps a session's hook events.
struct HookSessionKey {
    Provider provider = Provider::claude;
    QString sessionId;

    // The session key: "<provider>:<identifier>".
    QString text() const;
    bool operator==(const HookSessionKey&) const = default;
};

inline size_t qHash(const HookSessionKey& key, size_t seed = 0) noexcept {
    return qHashMulti(seed, rawValue(key.provider), key.sessionId);
}

// Why a line of the hook events file did not decode.
struct HookEventDecodeError {
    enum class Kind { dataCorrupted, keyNotFound, typeMismatch };

    Kind kind = Kind::dataCorrupted;
    QString description;
};

// One line of the hook events file: an agent ran one of the installed hooks.
struct HookEvent {
    enum class EventType { sessionStart, notification, stop, userPromptSubmit };

    EventType event = EventType::sessionStart;
    QString sessionId; // exactly as written
    std::optional<QString> cwd;
    qint64 timestamp = 0; // seconds since 1970
    std::optional<Provider> provider;
    // The agent's own transcript file when its hook call named one (Claude's "transcript_path").
    std::optional<QString> transcriptPath;

    // The identifier to key the event by: trimmed, with Codex's "_" read as "-"; none when blank.
    std::optional<QString> normalizedSessionId() const;
    // Keyed under the line's provider, or claude when it named none; none without an identifier.
    std::optional<HookSessionKey> hookSessionKey() const;

    static std::optional<HookEvent> fromJson(const QJsonObject& object,
                                             HookEventDecodeError* error = nullptr);
    // Decodes one line's bytes (a JSON object).
    static std::optional<HookEvent> decode(QByteArrayView line, HookEventDecodeError* error = nullptr);
    // One compact JSON object with the keys in the order event, session_id, cwd, timestamp,
    // provider, transcript_path; absent optionals are left out.
    QByteArray encode() const;
};

template <>
struct EnumTable<HookEvent::EventType> {
    static constexpr std::pair<HookEvent::EventType, const char*> entries[] = {
        {HookEvent::EventType::sessionStart, "session_start"},
        {HookEvent::EventType::notification, "notification"},
        {HookEvent::EventType::stop, "stop"},
        {HookEvent::EventType::userPromptSubmit, "user_prompt_submit"}};
};

inline size_t qHash(HookEvent::EventType type, size_t seed = 0) noexcept {
    return ::qHash(static_cast<int>(type), seed);
}

// Lenient reading of a hook event name: "SessionStart", "session-start", " Session Start " and
// "sessionstart" all give "session_start".
QString normalizedEventName(const QString& name);

} // namespace quorvel
