#pragma once

#include "model/EnumCoding.h"
#include "model/TranscriptRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// How an agent's turn ended, read from its transcript.
enum class TranscriptOutcome {
    taskCompleted,
    planReady,
    needsInput,
    reviewComplete,
    apiError,
    sessionLimitReached
};

template <>
struct EnumTable<TranscriptOutcome> {
    static constexpr std::pair<TranscriptOutcome, const char*> entries[] = {
        {TranscriptOutcome::taskCompleted, "taskCompleted"},
        {TranscriptOutcome::planReady, "planReady"},
        {TranscriptOutcome::needsInput, "needsInput"},
        {TranscriptOutcome::reviewComplete, "reviewComplete"},
        {TranscriptOutcome::apiError, "apiError"},
        {TranscriptOutcome::sessionLimitReached, "sessionLimitReached"}};
};

// The outcome with a short message (at most 150 characters).
struct TranscriptVerdict {
    TranscriptOutcome outcome = TranscriptOutcome::taskCompleted;
    QString message;

    bool operator==(const TranscriptVerdict&) const = default;
};

// One tool call of the agent.
struct ToolUse {
    QString name;
    std::optional<TranscriptToolInput> input;

    bool operator==(const ToolUse&) const = default;
};

// Reads a finished session's transcript and tells how the turn ended: what the agent did after
// the user last spoke. Stateless; reads the file synchronously on the calling thread.
namespace TranscriptAnalyzer {

// Nothing when the file cannot be read or holds no decodable line; a line that is not UTF-8 or
// not JSON is passed over.
std::optional<TranscriptVerdict> analyzeTranscript(const QString& path);

// The steps, open for the tests.
QList<TranscriptEntry> parseTranscriptLines(const QString& text);
TranscriptVerdict classifyTranscript(const QList<TranscriptEntry>& entries);
QList<ToolUse> extractToolUses(const QList<TranscriptEntry>& entries);
QString stripMarkdown(const QString& text);
QString recentAssistantText(const QList<TranscriptEntry>& entries, int count = 5);
std::optional<QString> lastAssistantText(const QList<TranscriptEntry>& entries);
QString firstSentenceSummary(const QString& text);
std::optional<QString> planSummary(const QList<ToolUse>& toolUses);
std::optional<QString> questionSummary(const QList<ToolUse>& toolUses,
                                       const QList<TranscriptEntry>& assistantEntries);
QString reviewSummary(const QList<ToolUse>& toolUses, const QList<TranscriptEntry>& assistantEntries);
QString summarizeToolUses(const QList<ToolUse>& toolUses, const QList<TranscriptEntry>& assistantEntries);
// At most 150 characters: a longer text becomes its first 149 and "…".
QString capped(const QString& text);

} // namespace TranscriptAnalyzer

} // namespace quorvel
