#include "model/HookEvent.h"

#include "model/RecordFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace quorvel {

namespace {

const QString kEvent = QStringLiteral("event");
const QString kSessionId = QStringLiteral("session_id");
const QString kCwd = QStringLiteral("cwd");
const QString kTimestamp = QStringLiteral("timestamp");
const QString kProvider = QStringLiteral("provider");
const QString kTranscriptPath = QStringLiteral("transcript_path");

bool present(const QJsonObject& object, const QString& key) {
    return object.contains(key) && !object.value(key).isNull();
}

// A JSON string literal with its quotes, escaped as the JSON writer does.
QByteArray jsonString(const QString& text) {
    QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

QString HookSessionKey::text() const {
    return rawValue(provider) + QLatin1Char(':') + sessionId;
}

QString normalizedEventName(const QString& name) {
    const QList<uint> chars = name.trimmed().toUcs4();
    QString result;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (!QChar::isLetterOrNumber(c)) {
            if (!result.endsWith(QLatin1Char('_')))
                result.append(QLatin1Char('_'));
            continue;
        }
        if (QChar::isUpper(c) && i > 0 && (QChar::isLower(chars[i - 1]) || QChar::isNumber(chars[i - 1]))) {
            if (!result.endsWith(QLatin1Char('_')))
                result.append(QLatin1Char('_'));
        }
        const char32_t lower = QChar::toLower(c);
        result.append(QString::fromUcs4(&lower, 1));
    }
    qsizetype start = 0;
    while (start < result.size() && result.at(start) == QLatin1Char('_'))
        ++start;
    qsizetype end = result.size();
    while (end > start && result.at(end - 1) == QLatin1Char('_'))
        --end;
    result = result.mid(start, end - start);
    if (result == QLatin1String("sessionstart"))
        return QStringLiteral("session_start");
    if (result == QLatin1String("userpromptsubmit"))
        return QStringLiteral("user_prompt_submit");
    return result;
}

std::optional<QString> HookEvent::normalizedSessionId() const {
    QString id = sessionId.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    if (provider == Provider::codex)
        id.replace(QLatin1Char('_'), QLatin1Char('-'));
    return id;
}

std::optional<HookSessionKey> HookEvent::hookSessionKey() const {
    const auto id = normalizedSessionId();
    if (!id)
        return std::nullopt;
    return HookSessionKey{provider.value_or(Provider::claude), *id};
}

std::optional<HookEvent> HookEvent::fromJson(const QJsonObject& object, HookEventDecodeError* error) {
    using Kind = HookEventDecodeError::Kind;
    auto failed = [error](Kind kind, const QString& description) -> std::optional<HookEvent> {
        if (error)
            *error = {kind, description};
        return std::nullopt;
    };
    auto missing = [&](const QString& key) {
        return failed(Kind::keyNotFound, QStringLiteral("No value for \"%1\"").arg(key));
    };
    auto wrongType = [&](const QString& key, const char* expected) {
        return failed(Kind::typeMismatch,
                      QStringLiteral("\"%1\" must be %2").arg(key, QLatin1String(expected)));
    };

    HookEvent event;
    if (!present(object, kEvent))
        return missing(kEvent);
    const QJsonValue name = object.value(kEvent);
    if (!name.isString())
        return wrongType(kEvent, "a string");
    const auto type = enumFromRaw<EventType>(normalizedEventName(name.toString()));
    if (!type)
        return failed(Kind::dataCorrupted, QStringLiteral("Unsupported hook event: ") + name.toString());
    event.event = *type;

    if (!present(object, kSessionId))
        return missing(kSessionId);
    if (!object.value(kSessionId).isString())
        return wrongType(kSessionId, "a string");
    event.sessionId = object.value(kSessionId).toString();

    if (present(object, kCwd)) {
        if (!object.value(kCwd).isString())
            return wrongType(kCwd, "a string");
        event.cwd = object.value(kCwd).toString();
    }

    if (!present(object, kTimestamp))
        return missing(kTimestamp);
    if (!isInt64(object.value(kTimestamp)))
        return wrongType(kTimestamp, "an integer");
    event.timestamp = object.value(kTimestamp).toInteger();

    if (present(object, kProvider)) {
        const QJsonValue provider = object.value(kProvider);
        if (!provider.isString())
            return wrongType(kProvider, "a string");
        event.provider = providerFromRaw(provider.toString());
        if (!event.provider)
            return failed(Kind::dataCorrupted, QStringLiteral("Unknown provider: ") + provider.toString());
    }

    if (present(object, kTranscriptPath)) {
        if (!object.value(kTranscriptPath).isString())
            return wrongType(kTranscriptPath, "a string");
        event.transcriptPath = object.value(kTranscriptPath).toString();
    }
    return event;
}

std::optional<HookEvent> HookEvent::decode(QByteArrayView line, HookEventDecodeError* error) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        if (error)
            *error = {HookEventDecodeError::Kind::dataCorrupted,
                      QStringLiteral("The line is not a JSON object")};
        return std::nullopt;
    }
    return fromJson(document.object(), error);
}

QByteArray HookEvent::encode() const {
    QByteArray out = "{\"event\":" + jsonString(rawValue(event)) + ",\"session_id\":" + jsonString(sessionId);
    if (cwd)
        out += ",\"cwd\":" + jsonString(*cwd);
    out += ",\"timestamp\":" + QByteArray::number(timestamp);
    if (provider)
        out += ",\"provider\":" + jsonString(rawValue(*provider));
    if (transcriptPath)
        out += ",\"transcript_path\":" + jsonString(*transcriptPath);
    out += '}';
    return out;
}

} // namespace quorvel
