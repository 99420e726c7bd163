#include "sessions/TranscriptAnalyzer.h"

#include "sessions/AgentFileText.h"
#include "system/LinesFromTheEnd.h"
#include "system/RawFile.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace quorvel::TranscriptAnalyzer {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// The function-local tables and expressions below are never destroyed: a verdict may still be
// read on an agent-file thread while the process exits.
const QSet<QString>& mutatingToolNames() {
    static const QSet<QString>& names =
        *new QSet<QString>{"Write", "Edit", "Bash", "NotebookEdit", "MultiEdit", "SlashCommand", "KillShell"};
    return names;
}

const QSet<QString>& readOnlyToolNames() {
    static const QSet<QString>& names = *new QSet<QString>{"Read", "Grep", "Glob"};
    return names;
}

const QStringList& reviewKeywords() {
    static const QStringList& keywords =
        *new QStringList{"review", "analyzed", "analysis", "examined", "inspected"};
    return keywords;
}

// Case-insensitive containment in the user's locale.
bool containsText(const QString& haystack, const QString& needle) {
    const QLocale locale;
    return locale.toLower(haystack).contains(locale.toLower(needle));
}

std::optional<QString> entryText(const TranscriptEntry& entry) {
    if (!entry.message || !entry.message->content)
        return std::nullopt;
    return entry.message->content->text();
}

bool hasRole(const TranscriptEntry& entry, QStringView role) {
    return entry.message && entry.message->role && *entry.message->role == role;
}

QList<TranscriptEntry> lastEntries(const QList<TranscriptEntry>& entries, qsizetype count) {
    return entries.mid(std::max<qsizetype>(0, entries.size() - count));
}

// Pieces between sentence ends and line feeds, trimmed, in order.
QStringList sentencePieces(const QString& text) {
    static const QRegularExpression& separators = *new QRegularExpression(QStringLiteral("[.!?\\n]"));
    QStringList pieces;
    for (const QString& piece : text.split(separators))
        pieces.append(trimWhitespaceAndNewlines(piece));
    return pieces;
}

std::optional<QString>
lastToolInputText(const QList<ToolUse>& toolUses, const QString& name,
                  const std::function<std::optional<QString>(const TranscriptToolInput&)>& pick) {
    for (auto it = toolUses.crbegin(); it != toolUses.crend(); ++it) {
        if (it->name != name)
            continue;
        if (!it->input)
            return std::nullopt;
        return pick(*it->input);
    }
    return std::nullopt;
}

} // namespace

QString capped(const QString& text) {
    if (graphemeCount(text) <= 150)
        return text;
    return graphemePrefix(text, 149) + kEllipsis;
}

namespace {

bool isUserTurn(const TranscriptEntry& entry) {
    return entry.type && *entry.type == QLatin1String("user") && hasRole(entry, u"user");
}

// The entries of a stretch of the file; a line that does not decode is passed over.
QList<TranscriptEntry> entriesOf(QByteArrayView stretch) {
    QList<TranscriptEntry> entries;
    forEachJsonLine(stretch, [&](QByteArrayView line) {
        auto entry = TranscriptEntry::decodeLine(line);
        if (entry)
            entries.append(std::move(*entry));
        return entry.has_value();
    });
    return entries;
}

bool isApiError(const TranscriptEntry& entry) {
    return entry.isApiErrorMessage.value_or(false);
}

} // namespace

std::optional<TranscriptVerdict> analyzeTranscript(const QString& path) {
    // Read in blocks from the end, not mapped: the agent may cut the file short while it is read.
    RawFile file(path);
    if (!file.isOpen())
        return std::nullopt;

    // Only the turn after the user last spoke is decoded, read from the end back to that entry;
    // the lines before it are only searched for an API error, which counts wherever it is.
    QList<TranscriptEntry> turn; // newest first
    std::optional<TranscriptEntry> userEntry;
    std::optional<TranscriptEntry> earlierApiError;
    static constexpr char field[] = "isApiErrorMessage";
    const QByteArrayView errorField(field, sizeof field - 1);
    const LinesFromTheEnd read = forEachLineBackwards(file, UnfinishedLine::handed, [&](QByteArrayView line) {
        if (userEntry) {
            if (!line.contains(errorField))
                return true;
            const QList<TranscriptEntry> entries = entriesOf(line);
            for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
                if (isApiError(*entry)) {
                    earlierApiError = *entry;
                    return false;
                }
            }
            return true;
        }
        const QList<TranscriptEntry> entries = entriesOf(line);
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            if (!isUserTurn(entries.at(i))) {
                turn.append(entries.at(i));
                continue;
            }
            userEntry = entries.at(i);
            for (qsizetype j = i - 1; j >= 0 && !earlierApiError; --j) {
                if (isApiError(entries.at(j)))
                    earlierApiError = entries.at(j);
            }
            // An error in the turn is the newest; otherwise the search goes on further back.
            return !earlierApiError && !isApiError(*userEntry) &&
                   std::none_of(turn.cbegin(), turn.cend(), isApiError);
        }
        return true;
    });
    // What is left of a file cut short while it was read is not the transcript asked about.
    if (read.cutShort || (turn.isEmpty() && !userEntry))
        return std::nullopt;
    const bool errorInTurn =
        std::any_of(turn.cbegin(), turn.cend(), isApiError) || (userEntry && isApiError(*userEntry));

    QList<TranscriptEntry> entries;
    entries.reserve(turn.size() + 2);
    if (earlierApiError && !errorInTurn)
        entries.append(*earlierApiError);
    if (userEntry)
        entries.append(*userEntry);
    for (auto it = turn.crbegin(); it != turn.crend(); ++it)
        entries.append(*it);
    return classifyTranscript(entries);
}

QList<TranscriptEntry> parseTranscriptLines(const QString& text) {
    return entriesOf(text.toUtf8());
}

TranscriptVerdict classifyTranscript(const QList<TranscriptEntry>& entries) {
    qsizetype sectionStart = 0;
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const TranscriptEntry& entry = entries.at(i);
        if (entry.type && *entry.type == QLatin1String("user") && hasRole(entry, u"user")) {
            sectionStart = i + 1;
            break;
        }
    }
    QList<TranscriptEntry> assistant;
    for (qsizetype i = sectionStart; i < entries.size(); ++i) {
        if (hasRole(entries.at(i), u"assistant"))
            assistant.append(entries.at(i));
    }
    if (assistant.size() >= 16)
        assistant = lastEntries(assistant, 15);

    for (const TranscriptEntry& entry : lastEntries(assistant, 3)) {
        if (const auto text = entryText(entry);
            text && containsText(*text, QStringLiteral("session limit reached")))
            return {TranscriptOutcome::sessionLimitReached,
                    QStringLiteral("Session limit reached. Please start a new conversation.")};
    }

    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->isApiErrorMessage.value_or(false)) {
            const QString text = entryText(*it).value_or(QStringLiteral("API error occurred"));
            return {TranscriptOutcome::apiError, capped(stripMarkdown(text))};
        }
    }

    const QList<ToolUse> toolUses = extractToolUses(assistant);
    if (toolUses.isEmpty())
        return {TranscriptOutcome::taskCompleted,
                lastAssistantText(assistant).value_or(QStringLiteral("Task completed"))};

    const QString lastName = toolUses.last().name;
    if (lastName == QLatin1String("ExitPlanMode"))
        return {TranscriptOutcome::planReady,
                planSummary(toolUses).value_or(QStringLiteral("Plan is ready for review"))};
    if (lastName == QLatin1String("AskUserQuestion"))
        return {TranscriptOutcome::needsInput,
                questionSummary(toolUses, assistant)
                    .value_or(QStringLiteral("Claude needs your input to continue"))};
    const auto named = [&](const QString& name) {
        return std::any_of(toolUses.cbegin(), toolUses.cend(),
                           [&](const ToolUse& use) { return use.name == name; });
    };
    if (named(QStringLiteral("ExitPlanMode")))
        return {TranscriptOutcome::taskCompleted, summarizeToolUses(toolUses, assistant)};

    const bool mutates = std::any_of(toolUses.cbegin(), toolUses.cend(), [](const ToolUse& use) {
        return mutatingToolNames().contains(use.name);
    });
    const bool reads = std::any_of(toolUses.cbegin(), toolUses.cend(),
                                   [](const ToolUse& use) { return readOnlyToolNames().contains(use.name); });
    if (!mutates && reads && graphemeCount(recentAssistantText(assistant)) >= 201)
        return {TranscriptOutcome::reviewComplete, reviewSummary(toolUses, assistant)};
    return {TranscriptOutcome::taskCompleted, summarizeToolUses(toolUses, assistant)};
}

QList<ToolUse> extractToolUses(const QList<TranscriptEntry>& entries) {
    QList<ToolUse> uses;
    for (const TranscriptEntry& entry : entries) {
        if (!entry.message || !entry.message->content || entry.message->content->isString())
            continue;
        for (const TranscriptContentBlock& block :
             std::get<QList<TranscriptContentBlock>>(entry.message->content->value)) {
            if (block.type && *block.type == QLatin1String("tool_use") && block.name)
                uses.append({*block.name, block.input});
        }
    }
    return uses;
}

QString stripMarkdown(const QString& text) {
    constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression& fences =
        *new QRegularExpression(QStringLiteral("```[\\s\\S]*?```"), unicode);
    static const QRegularExpression& inlineCode = *new QRegularExpression(QStringLiteral("`[^`]+`"), unicode);
    static const QRegularExpression& headings =
        *new QRegularExpression(QStringLiteral("(?m)^#+\\s+"), unicode);
    static const QRegularExpression& emphasis =
        *new QRegularExpression(QStringLiteral("\\*{1,3}([^*]+)\\*{1,3}"), unicode);
    static const QRegularExpression& links =
        *new QRegularExpression(QStringLiteral("\\[([^\\]]+)\\]\\([^)]+\\)"), unicode);
    static const QRegularExpression& quotes = *new QRegularExpression(QStringLiteral("(?m)^>\\s*"), unicode);
    static const QRegularExpression& bullets =
        *new QRegularExpression(QStringLiteral("(?m)^[-*+]\\s+"), unicode);
    static const QRegularExpression& spaces = *new QRegularExpression(QStringLiteral("\\s+"), unicode);
    QString result = text;
    result.replace(fences, QString());
    result.replace(inlineCode, QString());
    result.replace(headings, QString());
    result.replace(emphasis, QStringLiteral("\\1"));
    result.replace(links, QStringLiteral("\\1"));
    result.replace(quotes, QString());
    result.replace(bullets, QString());
    result.replace(spaces, QStringLiteral(" "));
    return trimWhitespaceAndNewlines(result);
}

QString recentAssistantText(const QList<TranscriptEntry>& entries, int count) {
    QStringList texts;
    for (const TranscriptEntry& entry : lastEntries(entries, count)) {
        if (!hasRole(entry, u"assistant"))
            continue;
        if (const auto text = entryText(entry))
            texts.append(*text);
    }
    return texts.join(QLatin1Char('\n'));
}

std::optional<QString> lastAssistantText(const QList<TranscriptEntry>& entries) {
    const QList<TranscriptEntry> recent = lastEntries(entries, 5);
    for (auto it = recent.crbegin(); it != recent.crend(); ++it) {
        if (!hasRole(*it, u"assistant"))
            continue;
        const auto text = entryText(*it);
        if (!text || trimWhitespaceAndNewlines(*text).isEmpty())
            continue;
        const QString stripped = stripMarkdown(*text);
        return graphemeCount(stripped) > 150 ? firstSentenceSummary(stripped) : stripped;
    }
    return std::nullopt;
}

QString firstSentenceSummary(const QString& text) {
    static const QRegularExpression& sentenceEnds = *new QRegularExpression(QStringLiteral("[.!?]"));
    for (const QString& piece : text.split(sentenceEnds)) {
        const QString sentence = trimWhitespaceAndNewlines(piece);
        if (graphemeCount(sentence) <= 19)
            continue;
        if (graphemeCount(sentence) <= 150)
            return sentence;
        return graphemePrefix(sentence, 147) + kEllipsis;
    }
    return capped(text);
}

std::optional<QString> planSummary(const QList<ToolUse>& toolUses) {
    const auto plan =
        lastToolInputText(toolUses, QStringLiteral("ExitPlanMode"), [](const TranscriptToolInput& input) {
            return std::optional<QString>(input.plan.value_or(input.content.value_or(QString())));
        });
    if (!plan || plan->isEmpty())
        return std::nullopt;
    QString firstLine = *plan;
    for (const QString& line : splitAtNewlines(*plan)) {
        if (!trimSpacesAndTabs(line).isEmpty()) {
            firstLine = line;
            break;
        }
    }
    return capped(stripMarkdown(firstLine));
}

std::optional<QString> questionSummary(const QList<ToolUse>& toolUses,
                                       const QList<TranscriptEntry>& assistantEntries) {
    const auto asked =
        lastToolInputText(toolUses, QStringLiteral("AskUserQuestion"), [](const TranscriptToolInput& input) {
            if (input.questions && !input.questions->isEmpty() && input.questions->first().question)
                return input.questions->first().question;
            return input.question;
        });
    if (asked)
        return capped(stripMarkdown(*asked));

    const QString recent = recentAssistantText(assistantEntries);
    std::optional<QString> shortest;
    for (const QString& piece : recent.split(QLatin1Char('\n'))) {
        const QString line = trimWhitespaceAndNewlines(piece);
        if (!line.endsWith(QLatin1Char('?')) || graphemeCount(line) <= 10)
            continue;
        if (!shortest || graphemeCount(line) < graphemeCount(*shortest))
            shortest = line;
    }
    if (shortest)
        return capped(stripMarkdown(*shortest));

    for (const QString& sentence : sentencePieces(recent)) {
        if (graphemeCount(sentence) > 10)
            return capped(stripMarkdown(sentence));
    }
    return std::nullopt;
}

QString reviewSummary(const QList<ToolUse>& toolUses, const QList<TranscriptEntry>& assistantEntries) {
    const QString recent = recentAssistantText(assistantEntries);
    for (const QString& keyword : reviewKeywords()) {
        if (!containsText(recent, keyword))
            continue;
        for (const QString& piece : sentencePieces(recent)) {
            if (!piece.isEmpty() && containsText(piece, keyword))
                return capped(stripMarkdown(piece));
        }
    }
    const auto reads = std::count_if(toolUses.cbegin(), toolUses.cend(), [](const ToolUse& use) {
        return readOnlyToolNames().contains(use.name);
    });
    if (reads == 0)
        return QStringLiteral("Code review completed");
    return QStringLiteral("Reviewed %1 file%2").arg(reads).arg(reads == 1 ? QString() : QStringLiteral("s"));
}

QString summarizeToolUses(const QList<ToolUse>& toolUses, const QList<TranscriptEntry>& assistantEntries) {
    const std::optional<QString> last = lastAssistantText(assistantEntries);
    qsizetype written = 0;
    qsizetype edited = 0;
    qsizetype commands = 0;
    for (const ToolUse& use : toolUses) {
        if (use.name == QLatin1String("Write"))
            ++written;
        else if (use.name == QLatin1String("Edit") || use.name == QLatin1String("MultiEdit"))
            ++edited;
        else if (use.name == QLatin1String("Bash"))
            ++commands;
    }
    QStringList parts;
    if (written)
        parts.append(QStringLiteral("%1 new").arg(written));
    if (edited)
        parts.append(QStringLiteral("%1 edited").arg(edited));
    if (commands)
        parts.append(QStringLiteral("%1 cmds").arg(commands));

    if (parts.isEmpty()) {
        if (last)
            return capped(*last);
        const qsizetype count = toolUses.size();
        if (count == 0)
            return QStringLiteral("Task completed");
        return QStringLiteral("%1 tool%2 used").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
    }
    if (!last)
        return parts.join(QStringLiteral(", "));
    return capped(*last + QStringLiteral(" \u2014 ") + parts.join(QStringLiteral(", ")));
}

} // namespace quorvel::TranscriptAnalyzer
