#include "support/AgentHomeBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>

namespace quorvel::test {

namespace agent_home_builder {

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// As Claude Code names a project's folder: every UTF-16 code unit outside A-Z, a-z, 0-9 becomes
// "-"; past 200 units the first 200, "-" and a hash of the path (here the agent's fallback hash,
// a 32-bit string hash written in base 36; its versions differ in the hash, never in the prefix).
QString projectFolder(const QString& project) {
    QString name = project;
    for (QChar& unit : name) {
        const char16_t c = unit.unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            unit = QLatin1Char('-');
    }
    if (name.size() <= 200)
        return name;
    qint32 hash = 0;
    for (const QChar unit : project)
        hash = qint32(quint32(hash) * 31u + unit.unicode());
    return name.left(200) + QLatin1Char('-') + QString::number(qAbs(qint64(hash)), 36);
}

QByteArray joinLines(const QList<QByteArray>& lines) {
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + '\n';
    return bytes;
}

} // namespace agent_home_builder

AgentHomeBuilder::AgentHomeBuilder(QString home)
    : m_home(std::move(home)) {}

void AgentHomeBuilder::writeFile(const QString& file, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("AgentHomeBuilder: cannot write %s", qPrintable(file));
    out.write(bytes);
}

void AgentHomeBuilder::appendFile(const QString& file, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        qFatal("AgentHomeBuilder: cannot append to %s", qPrintable(file));
    out.write(bytes);
}

void AgentHomeBuilder::setModified(const QString& file, const QDateTime& when) {
    const qint64 ms = when.toMSecsSinceEpoch();
    timespec times[2];
    times[0].tv_sec = ms / 1000;
    times[0].tv_nsec = (ms % 1000) * 1000000;
    times[1] = times[0];
    if (::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) != 0)
        qFatal("AgentHomeBuilder: cannot set the time of %s", qPrintable(file));
}

QByteArray AgentHomeBuilder::historyLine(const QString& sessionId, const QString& project,
                                         const QString& display, const QDateTime& at,
                                         const std::optional<QString>& name) {
    QJsonObject object{{"display", display},
                       {"pastedContents", QJsonObject()},
                       {"timestamp", at.toMSecsSinceEpoch()},
                       {"project", project},
                       {"sessionId", sessionId}};
    if (name)
        object.insert("name", *name);
    return agent_home_builder::compact(object);
}

void AgentHomeBuilder::addPrompt(const QString& sessionId, const QString& project, const QString& display,
                                 const QDateTime& at, const std::optional<QString>& name) {
    appendHistory(historyLine(sessionId, project, display, at, name) + '\n');
}

void AgentHomeBuilder::appendHistory(const QByteArray& bytes) {
    appendFile(historyPath(), bytes);
}

QString AgentHomeBuilder::transcriptPath(const QString& sessionId, const QString& project) const {
    return path(QStringLiteral(".claude/projects/") + agent_home_builder::projectFolder(project) +
                QLatin1Char('/') + sessionId + QStringLiteral(".jsonl"));
}

QString AgentHomeBuilder::writeTranscript(const QString& sessionId, const QString& project,
                                          const QList<QByteArray>& lines,
                                          const std::optional<QDateTime>& modified) {
    const QString file = transcriptPath(sessionId, project);
    writeFile(file, agent_home_builder::joinLines(lines));
    if (modified)
        setModified(file, *modified);
    return file;
}

QByteArray AgentHomeBuilder::userLine(const QString& text) {
    return agent_home_builder::compact(QJsonObject{
        {"type", "user"}, {"uuid", "u-1"}, {"message", QJsonObject{{"role", "user"}, {"content", text}}}});
}

QByteArray AgentHomeBuilder::userBlocksLine(const QStringList& texts, bool withToolResult) {
    QJsonArray content;
    for (const QString& text : texts)
        content.append(QJsonObject{{"type", "text"}, {"text", text}});
    if (withToolResult)
        content.append(QJsonObject{{"type", "tool_result"}, {"tool_use_id", "t-1"}, {"content", "ok"}});
    return agent_home_builder::compact(
        QJsonObject{{"type", "user"}, {"message", QJsonObject{{"role", "user"}, {"content", content}}}});
}

QByteArray AgentHomeBuilder::assistantLine(const QString& text) {
    return agent_home_builder::compact(QJsonObject{
        {"type", "assistant"},
        {"message", QJsonObject{{"role", "assistant"},
                                {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}}}});
}

QByteArray AgentHomeBuilder::summaryLine(const QString& text) {
    return agent_home_builder::compact(
        QJsonObject{{"type", "summary"}, {"summary", text}, {"leafUuid", "l-1"}});
}

QString AgentHomeBuilder::writeSummary(const QString& sessionId, const QString& project,
                                       const QByteArray& markdown) {
    const QString file =
        path(QStringLiteral(".claude/projects/") + agent_home_builder::projectFolder(project) +
             QLatin1Char('/') + sessionId + QStringLiteral("/session-memory/summary.md"));
    writeFile(file, markdown);
    return file;
}

QString AgentHomeBuilder::writeRollout(const QDate& day, const QString& fileName,
                                       const QList<QByteArray>& lines,
                                       const std::optional<QDateTime>& modified) {
    const QString file =
        path(QStringLiteral(".codex/sessions/") + day.toString(QStringLiteral("yyyy/MM/dd/")) + fileName);
    writeFile(file, agent_home_builder::joinLines(lines));
    if (modified)
        setModified(file, *modified);
    return file;
}

QByteArray AgentHomeBuilder::sessionMetaLine(const QString& id, const QString& cwd,
                                             const QString& timestamp) {
    return agent_home_builder::compact(
        QJsonObject{{"timestamp", timestamp},
                    {"type", "session_meta"},
                    {"payload", QJsonObject{{"id", id},
                                            {"timestamp", timestamp},
                                            {"cwd", cwd},
                                            {"originator", "codex_cli_rs"},
                                            {"cli_version", "0.39.0"},
                                            {"instructions", QJsonValue::Null}}}});
}

QByteArray AgentHomeBuilder::codexUserLine(const QStringList& parts, const QString& role) {
    QJsonArray content;
    for (const QString& part : parts)
        content.append(QJsonObject{{"type", "input_text"}, {"text", part}});
    return agent_home_builder::compact(
        QJsonObject{{"timestamp", "2025-09-20T10:00:01.000Z"},
                    {"type", "response_item"},
                    {"payload", QJsonObject{{"type", "message"}, {"role", role}, {"content", content}}}});
}

QByteArray AgentHomeBuilder::eventLine(const QString& event, const QString& sessionId,
                                       const std::optional<QString>& cwd, qint64 timestamp,
                                       const std::optional<QString>& provider) {
    QJsonObject object{{"event", event},
                       {"session_id", sessionId},
                       {"cwd", cwd ? QJsonValue(*cwd) : QJsonValue(QJsonValue::Null)},
                       {"timestamp", timestamp},
                       {"provider", provider ? QJsonValue(*provider) : QJsonValue(QJsonValue::Null)}};
    return agent_home_builder::compact(object);
}

void AgentHomeBuilder::appendEvent(const QString& event, const QString& sessionId,
                                   const std::optional<QString>& cwd, qint64 timestamp,
                                   const std::optional<QString>& provider) {
    appendEvents(eventLine(event, sessionId, cwd, timestamp, provider) + '\n');
}

void AgentHomeBuilder::appendEvents(const QByteArray& bytes) {
    appendFile(eventsPath(), bytes);
}

} // namespace quorvel::test
