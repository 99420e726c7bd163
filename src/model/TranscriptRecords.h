#pragma once

#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace quorvel {

// The parts of an agent transcript line the app reads. Every field is optional and unlisted keys
// are ignored, but a listed key holding the wrong JSON type fails the whole line.

struct TranscriptToolInputQuestion {
    std::optional<QString> question;

    static std::optional<TranscriptToolInputQuestion> fromJson(const QJsonObject& object);
    bool operator==(const TranscriptToolInputQuestion&) const = default;
};

struct TranscriptToolInput {
    std::optional<QString> question;
    std::optional<QString> plan;
    std::optional<QString> content;
    std::optional<QList<TranscriptToolInputQuestion>> questions;

    static std::optional<TranscriptToolInput> fromJson(const QJsonObject& object);
    bool operator==(const TranscriptToolInput&) const = default;
};

struct TranscriptContentBlock {
    std::optional<QString> type;
    std::optional<QString> text;
    std::optional<QString> name;
    std::optional<TranscriptToolInput> input;

    static std::optional<TranscriptContentBlock> fromJson(const QJsonObject& object);
    bool operator==(const TranscriptContentBlock&) const = default;
};

// A message's content: one text, or a list of blocks.
struct TranscriptContent {
    std::variant<QString, QList<TranscriptContentBlock>> value;

    static TranscriptContent string(const QString& text) { return {text}; }
    static TranscriptContent blocks(const QList<TranscriptContentBlock>& blocks) { return {blocks}; }
    bool isString() const { return std::holds_alternative<QString>(value); }

    // A string: the text unless empty. Blocks: the texts of every block that has one (empty texts
    // included), joined with a blank; none when no block has a text.
    std::optional<QString> text() const;

    // A string, else an array of valid blocks; any other value reads as the empty string.
    static TranscriptContent fromJson(const QJsonValue& value);
    bool operator==(const TranscriptContent&) const = default;
};

struct TranscriptMessage {
    std::optional<QString> role;
    std::optional<TranscriptContent> content;

    static std::optional<TranscriptMessage> fromJson(const QJsonObject& object);
    bool operator==(const TranscriptMessage&) const = default;
};

// One line of a transcript.
struct TranscriptEntry {
    std::optional<QString> type;
    std::optional<TranscriptMessage> message;
    std::optional<bool> isApiErrorMessage;

    static std::optional<TranscriptEntry> fromJson(const QJsonObject& object);
    // One line's bytes; anything but a JSON object with the listed types gives nothing.
    static std::optional<TranscriptEntry> decodeLine(QByteArrayView line);
    bool operator==(const TranscriptEntry&) const = default;
};

} // namespace quorvel
