// The quick readers of the agents' line files against the full JSON parser, on every line of any
// input: the Claude history, transcript, Codex rollout and hook event readers give exactly what
// the full decoders give, or nothing where they give nothing; and the history reader, which reads
// most lines only in part, picks the same newest entry per session as a full parse of every line.
#include "FuzzCheck.h"

#include "model/AgentSession.h"
#include "sessions/AgentFileText.h"
#include "sessions/ClaudeSessionStore.h"
#include "sessions/CodexSessionStore.h"
#include "sessions/HookLineDecoding.h"
#include "sessions/SessionTitles.h"

using namespace quorvel;

namespace {

bool sameEvent(const std::optional<HookEvent>& a, const std::optional<HookEvent>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->event == b->event && a->sessionId == b->sessionId && a->cwd == b->cwd &&
                  a->timestamp == b->timestamp && a->provider == b->provider);
}

// The newest entry per session by the full parser alone.
QList<HistoryEntry> newestByFullParse(QByteArrayView bytes) {
    QList<HistoryEntry> winners;
    QHash<QString, qsizetype> indexById;
    forEachJsonLine(bytes, [&](QByteArrayView line) {
        auto entry = HistoryEntry::fromFullJson(line);
        if (!entry)
            return false;
        if (!isSafePathComponent(entry->sessionId))
            return true;
        const auto found = indexById.constFind(entry->sessionId);
        if (found == indexById.constEnd()) {
            indexById.insert(entry->sessionId, winners.size());
            winners.append(std::move(*entry));
        } else if (entry->timestamp > winners.at(*found).timestamp) {
            winners[*found] = std::move(*entry);
        }
        return true;
    });
    return winners;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype covered = 0;
    CodexHead quickHead;
    CodexHead fullHead;
    forEachPiece(bytes, [&](QByteArrayView line) {
        covered += line.size();
        FUZZ_CHECK(HistoryEntry::fromJson(line) == HistoryEntry::fromFullJson(line));
        FUZZ_CHECK(sameEvent(decodeHookLine(line), HookEvent::decode(line)));
        FUZZ_CHECK(typedUserMessage(line) == typedUserMessageFull(line));
        if (isValidUtf8(line)) {
            // The rollout reader carries what earlier lines told into the next.
            FUZZ_CHECK(takeCodexHeadLine(line, quickHead) == takeCodexHeadLineFull(line, fullHead));
            FUZZ_CHECK(quickHead == fullHead);
        }
        return true;
    });
    FUZZ_CHECK(newestHistoryEntries(bytes) == newestByFullParse(bytes));
    const qsizetype lastBreak = endOfLastLine(bytes);
    FUZZ_CHECK(lastBreak >= 0 && lastBreak <= bytes.size());
    FUZZ_CHECK(covered <= bytes.size());
    return 0;
}
