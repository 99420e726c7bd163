#include "sessions/SessionTitles.h"

#include "model/AgentSession.h"
#include "sessions/AgentFileText.h"
#include "sessions/ClaudeTranscriptFolder.h"
#include "sessions/JsonLine.h"
#include "system/RawFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace quorvel {

namespace {

// The wrappers the agent puts around what a slash command or a local command said; a message
// made of these alone was not typed by the user.
constexpr std::array<QLatin1StringView, 6> kCommandWrappers = {
    QLatin1StringView("command-name"),         QLatin1StringView("command-message"),
    QLatin1StringView("command-args"),         QLatin1StringView("local-command-stdout"),
    QLatin1StringView("local-command-stderr"), QLatin1StringView("local-command-caveat"),
};

bool isOnlyCommandWrappers(const QString& text) {
    qsizetype at = 0;
    auto skipSpace = [&] {
        while (at < text.size() && text.at(at).isSpace())
            ++at;
    };
    skipSpace();
    if (at == text.size())
        return false;
    while (at < text.size()) {
        if (text.at(at) != QLatin1Char('<'))
            return false;
        bool matched = false;
        for (const QLatin1StringView tag : kCommandWrappers) {
            const qsizetype afterTag = at + 1 + tag.size();
            if (afterTag >= text.size() || text.at(afterTag) != QLatin1Char('>') ||
                !QStringView(text).sliced(at + 1, tag.size()).startsWith(tag))
                continue;
            const qsizetype openSize = tag.size() + 2;
            const QString close = QLatin1String("</") + tag + QLatin1Char('>');
            const qsizetype closeAt = text.indexOf(close, at + openSize);
            if (closeAt < 0)
                return false;
            at = closeAt + close.size();
            matched = true;
            break;
        }
        if (!matched)
            return false;
        skipSpace();
    }
    return true;
}

// The text of a typed message, when it is one.
std::optional<QString> typedText(std::optional<QString> text) {
    if (!text || text->isEmpty() || isOnlyCommandWrappers(*text))
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> messageContentText(const QJsonValue& content) {
    if (content.isString())
        return content.toString();
    if (!content.isArray())
        return std::nullopt;
    const QJsonArray blocks = content.toArray();
    QStringList texts;
    for (const QJsonValue& block : blocks) {
        if (!block.isObject())
            return std::nullopt;
        const QJsonValue text = block.toObject().value(QLatin1String("text"));
        if (text.isString())
            texts.append(text.toString());
    }
    if (texts.isEmpty())
        return std::nullopt;
    return texts.join(QLatin1Char(' '));
}

std::optional<QString> typedUserMessageFull(QByteArrayView line) {
    // Bad bytes cost only their own line.
    if (!isValidUtf8(line))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.value(QLatin1String("type")).toString() != QLatin1String("user"))
        return std::nullopt;
    // Lines the agent adds itself (a caveat before local commands' output, a slash command's
    // expanded prompt) are marked so.
    if (object.value(QLatin1String("isMeta")).toBool(false))
        return std::nullopt;
    const QJsonValue message = object.value(QLatin1String("message"));
    if (!message.isObject())
        return std::nullopt;
    const QJsonObject messageObject = message.toObject();
    const QJsonValue role = messageObject.value(QLatin1String("role"));
    if (!role.isString() || role.toString() != QLatin1String("user"))
        return std::nullopt;
    return typedText(messageContentText(messageObject.value(QLatin1String("content"))));
}

std::optional<QString> typedUserMessage(QByteArrayView line) {
    if (!isValidUtf8(line))
        return std::nullopt;
    using Kind = JsonLine::Kind;
    JsonLine object;
    if (!object.read(line))
        return typedUserMessageFull(line);
    if (!JsonLine::isText(object.value(QLatin1StringView("type")), QLatin1StringView("user")))
        return std::nullopt;
    const JsonLine::Value meta = object.value(QLatin1StringView("isMeta"));
    if (meta.kind == Kind::boolean && meta.raw == QByteArrayView("true"))
        return std::nullopt;
    const JsonLine::Value message = object.value(QLatin1StringView("message"));
    if (message.kind != Kind::object)
        return std::nullopt;
    JsonLine messageObject;
    if (!messageObject.read(message.raw))
        return typedUserMessageFull(line);
    if (!JsonLine::isText(messageObject.value(QLatin1StringView("role")), QLatin1StringView("user")))
        return std::nullopt;
    const JsonLine::Value content = messageObject.value(QLatin1StringView("content"));
    if (content.kind == Kind::string)
        return typedText(JsonLine::text(content));
    if (content.kind != Kind::array)
        return std::nullopt;
    QStringList texts;
    JsonLine block;
    for (const JsonLine::Value& element : JsonLine::elements(content)) {
        if (element.kind != Kind::object)
            return std::nullopt;
        if (!block.read(element.raw))
            return typedUserMessageFull(line);
        const JsonLine::Value text = block.value(QLatin1StringView("text"));
        if (text.kind == Kind::string)
            texts.append(JsonLine::text(text));
    }
    if (texts.isEmpty())
        return std::nullopt;
    return typedText(texts.join(QLatin1Char(' ')));
}

std::optional<QString> loadSessionMemoryTitle(const QString& sessionId, const QString& projectPath,
                                              const QString& home) {
    const auto folder = claudeTranscriptFolder(sessionId, projectPath, home);
    if (!folder)
        return std::nullopt;
    return sessionMemoryTitleInFile(*folder + QLatin1Char('/') + sessionId +
                                    QLatin1String("/session-memory/summary.md"));
}

std::optional<QString> sessionMemoryTitleInFile(const QString& path) {
    RawFile file(path);
    return sessionMemoryTitleInFile(file);
}

std::optional<QString> sessionMemoryTitleInFile(RawFile& file) {
    if (!file.isOpen())
        return std::nullopt;
    bool failed = false;
    const QByteArray bytes = file.readAll(&failed);
    if (failed)
        return std::nullopt;
    if (bytes.isEmpty() || !isValidUtf8(bytes))
        return std::nullopt;
    for (const QString& line : splitAtNewlines(QString::fromUtf8(bytes))) {
        const QString s = trimSpacesAndTabs(line);
        if (s.isEmpty())
            continue;
        if (!s.startsWith(QLatin1Char('#')))
            return s;
        qsizetype marks = 0;
        while (marks < s.size() && s.at(marks) == QLatin1Char('#'))
            ++marks;
        const QString heading = trimSpacesAndTabs(s.mid(marks));
        return heading.isEmpty() ? s : heading;
    }
    return std::nullopt;
}

std::optional<QString> loadFirstUserMessage(const QString& sessionId, const QString& projectPath,
                                            const QString& home) {
    const auto path = claudeTranscriptFile(sessionId, projectPath, home);
    if (!path)
        return std::nullopt;
    return firstUserMessageInTranscript(*path);
}

std::optional<QString> firstUserMessageInTranscript(const QString& path) {
    RawFile file(path);
    return firstUserMessageInTranscript(file);
}

std::optional<QString> firstUserMessageInTranscript(RawFile& file) {
    if (!file.isOpen())
        return std::nullopt;

    // The user's first message is nearly always within the first few lines, so the transcript
    // is read in growing steps up to the limit instead of taking the whole limit at once. Only
    // complete lines are looked at until the limit or the end of the file is reached, so the
    // answer is the same as reading the whole prefix.
    QByteArray buffer;
    qsizetype scanned = 0;
    qsizetype step = 4096;
    std::optional<QString> found;
    auto scan = [&](QByteArrayView part) {
        forEachLine(part, [&](QByteArrayView line) {
            found = typedUserMessage(line);
            return !found.has_value();
        });
    };
    bool atEnd = false;
    while (!found && !atEnd) {
        const qsizetype want = qMin(step, kFirstUserMessageReadLimit - buffer.size());
        const QByteArray more = file.read(want);
        buffer.append(more);
        atEnd = more.size() < want || buffer.size() >= kFirstUserMessageReadLimit;
        const QByteArrayView pending = QByteArrayView(buffer).sliced(scanned);
        const qsizetype complete = atEnd ? pending.size() : endOfLastLine(pending);
        scan(pending.first(complete));
        scanned += complete;
        step *= 2;
    }
    if (!found)
        return std::nullopt;

    QString taken = *found;
    for (const QString& line : splitAtNewlines(*found)) {
        if (!trimSpacesAndTabs(line).isEmpty()) {
            taken = line;
            break;
        }
    }
    taken = trimWhitespaceAndNewlines(taken);
    if (taken.isEmpty())
        return std::nullopt;
    return taken;
}

} // namespace quorvel
