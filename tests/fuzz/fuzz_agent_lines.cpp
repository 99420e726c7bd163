// The quick readers of the agents' line files against the full JSON parser, on every line of any
// input: the Claude history reader and the hook event reader give exactly what the full decoders
// give, or nothing where they give nothing.
#include "FuzzCheck.h"

#include "sessions/AgentFileText.h"
#include "sessions/ClaudeSessionStore.h"
#include "sessions/HookLineDecoding.h"

using namespace quorvel;

namespace {

bool sameEvent(const std::optional<HookEvent>& a, const std::optional<HookEvent>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->event == b->event && a->sessionId == b->sessionId && a->cwd == b->cwd &&
                  a->timestamp == b->timestamp && a->provider == b->provider);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype covered = 0;
    forEachPiece(bytes, [&](QByteArrayView line) {
        covered += line.size();
        FUZZ_CHECK(HistoryEntry::fromJson(line) == HistoryEntry::fromFullJson(line));
        FUZZ_CHECK(sameEvent(decodeHookLine(line), HookEvent::decode(line)));
        return true;
    });
    const qsizetype lastBreak = endOfLastLine(bytes);
    FUZZ_CHECK(lastBreak >= 0 && lastBreak <= bytes.size());
    FUZZ_CHECK(covered <= bytes.size());
    return 0;
}
