#include "sessions/CodexSessionStore.h"

#include "model/SessionKey.h"
#include "sessions/AgentFileText.h"
#include "sessions/CustomNames.h"
#include "sessions/FileStamp.h"
#include "sessions/JsonLine.h"
#include "sessions/SessionAge.h"
#include "system/RawFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <dirent.h>

namespace quorvel {

namespace {

// Entries of a folder in the order the file system lists them, without names beginning with ".".
// False when the folder cannot be listed.
bool listFolder(const QByteArray& path, QList<QByteArray>& names) {
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        names.append(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    return true;
}

std::optional<QString> promptOfText(QString joined) {
    joined = joined.trimmed();
    if (joined.isEmpty() || joined.startsWith(QLatin1Char('#')) || joined.startsWith(QLatin1Char('<')) ||
        graphemeCount(joined) > 500)
        return std::nullopt;
    return graphemePrefix(joined, 200);
}

std::optional<QString> userPromptText(const QJsonObject& payload) {
    if (payload.value(QLatin1String("role")).toString() != QLatin1String("user") ||
        !payload.value(QLatin1String("role")).isString())
        return std::nullopt;
    const QJsonValue content = payload.value(QLatin1String("content"));
    if (!content.isArray())
        return std::nullopt;
    QString joined;
    const QJsonArray parts = content.toArray();
    for (const QJsonValue& part : parts) {
        if (!part.isObject())
            return std::nullopt;
        const QJsonValue text = part.toObject().value(QLatin1String("text"));
        if (text.isString())
            joined += text.toString();
    }
    return promptOfText(std::move(joined));
}

enum class QuickPrompt { none, found, unsure };

// The same as userPromptText() for a payload the quick reader took in; unsure where a part of
// it needs the full parser.
QuickPrompt quickUserPromptText(const JsonLine& payload, std::optional<QString>& prompt) {
    using Kind = JsonLine::Kind;
    if (!JsonLine::isText(payload.value(QLatin1StringView("role")), QLatin1StringView("user")))
        return QuickPrompt::none;
    const JsonLine::Value content = payload.value(QLatin1StringView("content"));
    if (content.kind != Kind::array)
        return QuickPrompt::none;
    QString joined;
    JsonLine part;
    for (const JsonLine::Value& element : JsonLine::elements(content)) {
        if (element.kind != Kind::object)
            return QuickPrompt::none;
        if (!part.read(element.raw))
            return QuickPrompt::unsure;
        const JsonLine::Value text = part.value(QLatin1StringView("text"));
        if (text.kind == Kind::string)
            joined += JsonLine::text(text);
    }
    prompt = promptOfText(std::move(joined));
    return prompt ? QuickPrompt::found : QuickPrompt::none;
}

// The quick reader's side of takeCodexHeadLine(): none when it is unsure of the line, which then
// goes to the full parser; `head` is changed only when it decides.
std::optional<bool> takeCodexHeadLineQuick(QByteArrayView line, CodexHead& head) {
    JsonLine object;
    if (!object.read(line))
        return std::nullopt;
    const bool knewIdentity = head.identifier && head.workingDirectory;
    const JsonLine::Value type = object.value(QLatin1StringView("type"));
    const JsonLine::Value payloadValue = object.value(QLatin1StringView("payload"));
    const bool isObject = payloadValue.kind == JsonLine::Kind::object;
    if ((!head.identifier || !head.workingDirectory) && isObject &&
        JsonLine::isText(type, QLatin1StringView("session_meta"))) {
        JsonLine payload;
        if (!payload.read(payloadValue.raw))
            return std::nullopt;
        const JsonLine::Value id = payload.value(QLatin1StringView("id"));
        const JsonLine::Value cwd = payload.value(QLatin1StringView("cwd"));
        JsonLine::Value stamp = payload.value(QLatin1StringView("timestamp"));
        if (stamp.kind != JsonLine::Kind::string)
            stamp = object.value(QLatin1StringView("timestamp"));
        head.identifier =
            id.kind == JsonLine::Kind::string ? std::optional<QString>(JsonLine::text(id)) : std::nullopt;
        if (cwd.kind == JsonLine::Kind::string)
            head.workingDirectory = JsonLine::text(cwd);
        if (stamp.kind == JsonLine::Kind::string)
            head.startTime = parseCodexTimestamp(JsonLine::text(stamp));
        return true;
    }
    if (!head.displayText && isObject && JsonLine::isText(type, QLatin1StringView("response_item"))) {
        JsonLine payload;
        if (!payload.read(payloadValue.raw))
            return std::nullopt;
        std::optional<QString> prompt;
        if (quickUserPromptText(payload, prompt) == QuickPrompt::unsure)
            return std::nullopt;
        head.displayText = std::move(prompt);
    }
    return !(head.displayText && knewIdentity);
}

} // namespace

bool takeCodexHeadLineFull(QByteArrayView line, CodexHead& head) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), line.size()));
    if (!document.isObject())
        return true;
    const QJsonObject object = document.object();
    const bool knewIdentity = head.identifier && head.workingDirectory;
    const QString type = object.value(QLatin1String("type")).toString();
    const QJsonValue payloadValue = object.value(QLatin1String("payload"));
    if ((!head.identifier || !head.workingDirectory) && type == QLatin1String("session_meta") &&
        payloadValue.isObject()) {
        const QJsonObject payload = payloadValue.toObject();
        const QJsonValue id = payload.value(QLatin1String("id"));
        head.identifier = id.isString() ? std::optional<QString>(id.toString()) : std::nullopt;
        const QJsonValue cwd = payload.value(QLatin1String("cwd"));
        if (cwd.isString())
            head.workingDirectory = cwd.toString();
        QJsonValue stamp = payload.value(QLatin1String("timestamp"));
        if (!stamp.isString())
            stamp = object.value(QLatin1String("timestamp"));
        if (stamp.isString())
            head.startTime = parseCodexTimestamp(stamp.toString());
        return true;
    }
    if (!head.displayText && type == QLatin1String("response_item") && payloadValue.isObject())
        head.displayText = userPromptText(payloadValue.toObject());
    return !(head.displayText && knewIdentity);
}

bool takeCodexHeadLine(QByteArrayView line, CodexHead& head) {
    if (const auto quick = takeCodexHeadLineQuick(line, head))
        return *quick;
    return takeCodexHeadLineFull(line, head);
}

std::optional<QDateTime> parseCodexTimestamp(const QString& text) {
    // Never destroyed: a refresh may still run on an agent-file thread while the process exits.
    static const QRegularExpression& withFraction = *new QRegularExpression(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d+(Z|[+-]\\d{2}:?\\d{2})$"));
    static const QRegularExpression& withoutFraction = *new QRegularExpression(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:?\\d{2})$"));
    if (!withFraction.match(text).hasMatch() && !withoutFraction.match(text).hasMatch())
        return std::nullopt;
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date.toUTC();
}

std::optional<AgentSession> parseCodexSessionFile(const QString& path, const QDateTime& modDate,
                                                  QHash<QString, QString>& firstUserMessageCache,
                                                  const QDateTime& refreshDate, double idleThresholdMinutes,
                                                  double stalenessThresholdMinutes, const QString& home) {
    RawFile file(path);
    if (!file.isOpen())
        return std::nullopt;

    // Rollouts grow to many megabytes; only their first lines are read, in growing steps.
    CodexHead found;
    QByteArray buffer;
    qsizetype scanned = 0;
    qsizetype step = 8192;
    int pieces = 0;
    bool done = false;
    bool invalid = false;
    bool atEnd = false;
    while (!done && !atEnd) {
        bool failed = false;
        const QByteArray more = file.read(step, &failed);
        if (failed)
            return std::nullopt;
        buffer.append(more);
        atEnd = more.size() < step;
        step *= 2;
        const QByteArrayView pending = QByteArrayView(buffer).sliced(scanned);
        const qsizetype complete = atEnd ? pending.size() : endOfLastLine(pending);
        forEachPiece(pending.first(complete), [&](QByteArrayView piece) {
            if (++pieces > kCodexLinesRead) {
                done = true;
                return false;
            }
            if (piece.isEmpty())
                return true;
            if (!isValidUtf8(piece)) {
                invalid = true;
                done = true;
                return false;
            }
            if (!takeCodexHeadLine(piece, found)) {
                done = true;
                return false;
            }
            return true;
        });
        scanned += complete;
    }
    if (invalid)
        return std::nullopt;

    const QString baseName = path.section(QLatin1Char('/'), -1).chopped(6);
    AgentSession session;
    session.id = found.identifier.value_or(baseName);
    session.projectPath = found.workingDirectory.value_or(home);
    session.displayText = found.displayText.value_or(baseName);
    session.startedAt = found.startTime.value_or(modDate);
    session.lastActive = modDate;
    session.provider = Provider::codex;
    session.rolloutFilePath = path;
    const QString key = sessionKey(Provider::codex, session.id);
    if (found.displayText && !firstUserMessageCache.contains(key))
        firstUserMessageCache.insert(key, *found.displayText);
    if (const auto cached = firstUserMessageCache.constFind(key); cached != firstUserMessageCache.cend())
        session.firstUserMessage = *cached;
    session.state = ageState(refreshDate, modDate, idleThresholdMinutes, stalenessThresholdMinutes);
    return session;
}

QList<AgentSession> loadCodexSessions(const QHash<QString, QString>& customNameOverrides,
                                      QHash<QString, CodexSessionCacheEntry>& codexSessionCache,
                                      QHash<QString, QString>& firstUserMessageCache,
                                      const QDateTime& refreshDate, double idleThresholdMinutes,
                                      double stalenessThresholdMinutes, const QString& home,
                                      ChangeJournalUse* journal) {
    const ChangeJournalView* journalView = journal ? journal->view : nullptr;
    const QByteArray root = QFile::encodeName(home + QLatin1String("/.codex/sessions"));
    QList<QByteArray> years;
    if (!listFolder(root, years))
        return {};
    QList<AgentSession> sessions;
    for (const QByteArray& year : std::as_const(years)) {
        const QByteArray yearPath = root + '/' + year;
        QList<QByteArray> months;
        if (!listFolder(yearPath, months))
            continue;
        for (const QByteArray& month : std::as_const(months)) {
            const QByteArray monthPath = yearPath + '/' + month;
            QList<QByteArray> days;
            if (!listFolder(monthPath, days))
                continue;
            for (const QByteArray& day : std::as_const(days)) {
                const QByteArray dayPath = monthPath + '/' + day;
                QList<QByteArray> files;
                if (!listFolder(dayPath, files))
                    continue;
                if (journal)
                    journal->folders.insert(dayPath);
                for (const QByteArray& name : std::as_const(files)) {
                    if (!name.endsWith(".jsonl"))
                        continue;
                    const QByteArray encoded = dayPath + '/' + name;
                    const QString path = QFile::decodeName(encoded);
                    const auto cached = codexSessionCache.find(path);
                    const bool known = cached != codexSessionCache.end();
                    // A file nothing has touched since it was last looked at is taken as cached.
                    if (journalView && known && cached->stampSequence &&
                        journalView->unchangedSince(dayPath, encoded, cached->stampSequence)) {
                        cached->stampSequence = journalView->sequence;
                        sessions.append(cached->session);
                        continue;
                    }
                    const quint64 sequence = journalView ? journalView->sequence : 0;
                    const auto stamp = fileStamp(encoded);
                    const QDateTime modDate = stamp ? stamp->modificationDate() : refreshDate;
                    const qint64 size = stamp ? stamp->size : -1;
                    if (known && cached->modDate == modDate && cached->size == size) {
                        cached->stampSequence = stamp ? sequence : 0;
                        sessions.append(cached->session);
                        continue;
                    }
                    auto session =
                        parseCodexSessionFile(path, modDate, firstUserMessageCache, refreshDate,
                                              idleThresholdMinutes, stalenessThresholdMinutes, home);
                    if (!session)
                        continue;
                    codexSessionCache.insert(
                        path, CodexSessionCacheEntry{modDate, *session, size, stamp ? sequence : 0});
                    sessions.append(std::move(*session));
                }
            }
        }
    }
    return applyCustomNameOverrides(std::move(sessions), customNameOverrides);
}

} // namespace quorvel
