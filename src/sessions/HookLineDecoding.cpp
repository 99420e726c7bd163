#include "sessions/HookLineDecoding.h"

#include "sessions/JsonLine.h"

#include <QHash>

namespace quorvel {

namespace {

std::optional<HookEvent::EventType> eventTypeNamed(const JsonLine::Value& name) {
    // The helper writes the names already normalised; those are matched as they stand.
    if (!name.escaped) {
        for (const auto& [type, raw] : EnumTable<HookEvent::EventType>::entries) {
            if (name.raw == QByteArrayView(raw))
                return type;
        }
    }
    // Other spellings are normalised once each (a handful in practice), per thread.
    thread_local QHash<QString, std::optional<HookEvent::EventType>> known;
    const QString text = JsonLine::text(name);
    const auto found = known.constFind(text);
    if (found != known.constEnd())
        return *found;
    const auto type = enumFromRaw<HookEvent::EventType>(normalizedEventName(text));
    if (known.size() < 64)
        known.insert(text, type);
    return type;
}

std::optional<Provider> providerNamed(const JsonLine::Value& name) {
    if (!name.escaped) {
        if (name.raw == QByteArrayView("claude"))
            return Provider::claude;
        if (name.raw == QByteArrayView("codex"))
            return Provider::codex;
        return std::nullopt;
    }
    return providerFromRaw(JsonLine::text(name));
}

} // namespace

std::optional<HookEvent> decodeHookLine(QByteArrayView line) {
    JsonLine quick;
    if (quick.read(line)) {
        using Kind = JsonLine::Kind;
        const JsonLine::Value name = quick.value(QLatin1StringView("event"));
        const JsonLine::Value sessionId = quick.value(QLatin1StringView("session_id"));
        const JsonLine::Value cwd = quick.value(QLatin1StringView("cwd"));
        const JsonLine::Value timestamp = quick.value(QLatin1StringView("timestamp"));
        const JsonLine::Value provider = quick.value(QLatin1StringView("provider"));
        const JsonLine::Value transcript = quick.value(QLatin1StringView("transcript_path"));
        const bool shaped =
            name.kind == Kind::string && sessionId.kind == Kind::string &&
            (cwd.kind == Kind::absent || cwd.kind == Kind::null || cwd.kind == Kind::string) &&
            timestamp.kind == Kind::integer &&
            (provider.kind == Kind::absent || provider.kind == Kind::null || provider.kind == Kind::string) &&
            (transcript.kind == Kind::absent || transcript.kind == Kind::null ||
             transcript.kind == Kind::string);
        if (shaped) {
            const auto type = eventTypeNamed(name);
            std::optional<Provider> agent;
            if (provider.kind == Kind::string)
                agent = providerNamed(provider);
            if (type && (provider.kind != Kind::string || agent)) {
                HookEvent event;
                event.event = *type;
                event.sessionId = JsonLine::text(sessionId);
                if (cwd.kind == Kind::string)
                    event.cwd = JsonLine::text(cwd);
                event.timestamp = timestamp.integer;
                event.provider = agent;
                if (transcript.kind == Kind::string)
                    event.transcriptPath = JsonLine::text(transcript);
                return event;
            }
        }
    }
    return HookEvent::decode(line);
}

} // namespace quorvel
