#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel::test {

// Writes the coding agents' own files into a home folder, in the shapes the agents write them:
// the Claude prompt history, transcripts and session-memory summaries, Codex rollout folders,
// and the hook events file.
class AgentHomeBuilder {
public:
    explicit AgentHomeBuilder(QString home);

    QString home() const { return m_home; }
    QString path(const QString& relative) const { return m_home + QLatin1Char('/') + relative; }

    // ~/.claude/history.jsonl
    static QByteArray historyLine(const QString& sessionId, const QString& project, const QString& display,
                                  const QDateTime& at, const std::optional<QString>& name = std::nullopt);
    void addPrompt(const QString& sessionId, const QString& project, const QString& display,
                   const QDateTime& at, const std::optional<QString>& name = std::nullopt);
    void appendHistory(const QByteArray& bytes);
    QString historyPath() const { return path(QStringLiteral(".claude/history.jsonl")); }

    // ~/.claude/projects/<project folder>/<session>.jsonl, given its lines; returns its path.
    QString writeTranscript(const QString& sessionId, const QString& project, const QList<QByteArray>& lines,
                            const std::optional<QDateTime>& modified = std::nullopt);
    QString transcriptPath(const QString& sessionId, const QString& project) const;
    static QByteArray userLine(const QString& text);
    static QByteArray userBlocksLine(const QStringList& texts, bool withToolResult = false);
    static QByteArray assistantLine(const QString& text);
    static QByteArray summaryLine(const QString& text);

    // ~/.claude/projects/<project folder>/<session>/session-memory/summary.md
    QString writeSummary(const QString& sessionId, const QString& project, const QByteArray& markdown);

    // ~/.codex/sessions/YYYY/MM/DD/<name>
    QString writeRollout(const QDate& day, const QString& fileName, const QList<QByteArray>& lines,
                         const std::optional<QDateTime>& modified = std::nullopt);
    static QByteArray sessionMetaLine(const QString& id, const QString& cwd, const QString& timestamp);
    static QByteArray codexUserLine(const QStringList& parts, const QString& role = QStringLiteral("user"));

    // ~/.vestrel/events.jsonl, as the hook helper appends it.
    static QByteArray eventLine(const QString& event, const QString& sessionId,
                                const std::optional<QString>& cwd, qint64 timestamp,
                                const std::optional<QString>& provider);
    void appendEvent(const QString& event, const QString& sessionId, const std::optional<QString>& cwd,
                     qint64 timestamp, const std::optional<QString>& provider = QStringLiteral("claude"));
    void appendEvents(const QByteArray& bytes);
    QString eventsPath() const { return path(QStringLiteral(".vestrel/events.jsonl")); }

    static void setModified(const QString& file, const QDateTime& when);
    static void writeFile(const QString& file, const QByteArray& bytes);
    static void appendFile(const QString& file, const QByteArray& bytes);

private:
    QString m_home;
};

} // namespace quorvel::test
