#include "sessions/SessionTitles.h"

#include "model/AgentSession.h"
#include "sessions/AgentFileText.h"
#include "sessions/ClaudeTranscriptFolder.h"
#include "system/RawFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvel {

namespace {

// The text of one transcript line when it is the user's message, else none.
std::optional<QString> userMessageText(QByteArrayView line) {
    // Bad bytes cost only their own line.
    if (!isValidUtf8(line))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.value(QLatin1String("type")).toString() != QLatin1String("user"))
        return std::nullopt;
    const QJsonValue message = object.value(QLatin1String("message"));
    if (!message.isObject())
        return std::nullopt;
    const QJsonObject messageObject = message.toObject();
    const QJsonValue role = messageObject.value(QLatin1String("role"));
    if (!role.isString() || role.toString() != QLatin1String("user"))
        return std::nullopt;
    auto text = messageContentText(messageObject.value(QLatin1String("content")));
    if (!text || text->isEmpty())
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

std::optional<QString> loadSessionMemoryTitle(const QString& sessionId, const QString& projectPath,
                                              const QString& home) {
    const auto folder = claudeTranscriptFolder(sessionId, projectPath, home);
    if (!folder)
        return std::nullopt;
    RawFile file(*folder + QLatin1Char('/') + sessionId + QLatin1String("/session-memory/summary.md"));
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
    RawFile file(*path);
    if (!file.isOpen())
        return std::nullopt;

    // The user's first message is nearly always within the first few lines, so the transcript
    // is read in growing steps up to the limit instead of taking the whole limit at once. Only
    // complete lines are looked at until the limit or the end of the file is reached, so the
    // answer is the same as reading the whole prefix.
    QByteArray buffer;
    qsizetype scanned = 0;
    qsizetype step = 8192;
    std::optional<QString> found;
    auto scan = [&](QByteArrayView part) {
        forEachLine(part, [&](QByteArrayView line) {
            found = userMessageText(line);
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
