#include "model/TranscriptRecords.h"

#include "model/RecordFields.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quorvel {

namespace {

// Decodes every element of an array as an object of type T; one bad element fails them all.
template <typename T>
std::optional<QList<T>> decodeList(const QJsonArray& array) {
    QList<T> list;
    list.reserve(array.size());
    for (const QJsonValue& entry : array) {
        if (!entry.isObject())
            return std::nullopt;
        auto value = T::fromJson(entry.toObject());
        if (!value)
            return std::nullopt;
        list.append(*value);
    }
    return list;
}

} // namespace

std::optional<TranscriptToolInputQuestion> TranscriptToolInputQuestion::fromJson(const QJsonObject& object) {
    RecordFields f(object);
    TranscriptToolInputQuestion question;
    question.question = f.optionalString(QStringLiteral("question"));
    return f.result(question);
}

std::optional<TranscriptToolInput> TranscriptToolInput::fromJson(const QJsonObject& object) {
    RecordFields f(object);
    TranscriptToolInput input;
    input.question = f.optionalString(QStringLiteral("question"));
    input.plan = f.optionalString(QStringLiteral("plan"));
    input.content = f.optionalString(QStringLiteral("content"));
    if (const auto questions = f.optionalArray(QStringLiteral("questions")); questions && f.ok()) {
        input.questions = decodeList<TranscriptToolInputQuestion>(*questions);
        if (!input.questions)
            f.fail(QStringLiteral("\"questions\" holds an invalid entry"));
    }
    return f.result(input);
}

std::optional<TranscriptContentBlock> TranscriptContentBlock::fromJson(const QJsonObject& object) {
    RecordFields f(object);
    TranscriptContentBlock block;
    block.type = f.optionalString(QStringLiteral("type"));
    block.text = f.optionalString(QStringLiteral("text"));
    block.name = f.optionalString(QStringLiteral("name"));
    if (const auto input = f.optionalObject(QStringLiteral("input")); input && f.ok()) {
        block.input = TranscriptToolInput::fromJson(*input);
        if (!block.input)
            f.fail(QStringLiteral("\"input\" is invalid"));
    }
    return f.result(block);
}

std::optional<QString> TranscriptContent::text() const {
    if (const QString* text = std::get_if<QString>(&value))
        return text->isEmpty() ? std::nullopt : std::optional<QString>(*text);
    QStringList texts;
    for (const TranscriptContentBlock& block : std::get<QList<TranscriptContentBlock>>(value)) {
        if (block.text)
            texts.append(*block.text);
    }
    if (texts.isEmpty())
        return std::nullopt;
    return texts.join(QLatin1Char(' '));
}

TranscriptContent TranscriptContent::fromJson(const QJsonValue& value) {
    if (value.isString())
        return string(value.toString());
    if (value.isArray()) {
        if (auto list = decodeList<TranscriptContentBlock>(value.toArray()))
            return blocks(*list);
    }
    return string(QString());
}

std::optional<TranscriptMessage> TranscriptMessage::fromJson(const QJsonObject& object) {
    RecordFields f(object);
    TranscriptMessage message;
    message.role = f.optionalString(QStringLiteral("role"));
    if (f.has(QStringLiteral("content")))
        message.content = TranscriptContent::fromJson(f.value(QStringLiteral("content")));
    return f.result(message);
}

std::optional<TranscriptEntry> TranscriptEntry::fromJson(const QJsonObject& object) {
    RecordFields f(object);
    TranscriptEntry entry;
    entry.type = f.optionalString(QStringLiteral("type"));
    if (const auto message = f.optionalObject(QStringLiteral("message")); message && f.ok()) {
        entry.message = TranscriptMessage::fromJson(*message);
        if (!entry.message)
            f.fail(QStringLiteral("\"message\" is invalid"));
    }
    entry.isApiErrorMessage = f.optionalBoolean(QStringLiteral("isApiErrorMessage"));
    return f.result(entry);
}

std::optional<TranscriptEntry> TranscriptEntry::decodeLine(QByteArrayView line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

} // namespace quorvel
