#include "sessions/HookEventReplay.h"

#include "sessions/AgentFileText.h"
#include "sessions/HookLineDecoding.h"
#include "system/LinesFromTheEnd.h"
#include "system/RawFile.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include <sys/stat.h>

namespace quorvel {

namespace {

constexpr std::string_view kSessionIdKey = "\"session_id\"";
constexpr std::string_view kProviderKey = "\"provider\"";

// Where a flat line (as the hook helper and the app write them) names its session: the bytes
// from the "provider" key to the end of the session identifier, which directly follows it. Two
// lines with the same span are of the same session. Lines of another shape, or with escapes in
// these fields, give nothing and are decoded in full.
class SessionSpanReader {
public:
    struct Span {
        QByteArrayView bytes; // `"provider": "claude", "session_id": "…` (the key for repeats)
        QByteArrayView provider;
        bool providerIsNull = false;
        QByteArrayView sessionId;
    };

    std::optional<Span> read(QByteArrayView line) {
        const char* begin = line.data();
        const char* end = begin + line.size();
        const char* at = findSessionIdKey(begin, end);
        if (!at)
            return std::nullopt;
        // The identifier: `: "…"` after the key.
        const char* p = skipBlanks(at + kSessionIdKey.size(), end);
        if (p == end || *p != ':')
            return std::nullopt;
        p = skipBlanks(p + 1, end);
        if (p == end || *p != '"')
            return std::nullopt;
        const char* idBegin = p + 1;
        const auto* idEnd = static_cast<const char*>(std::memchr(idBegin, '"', size_t(end - idBegin)));
        if (!idEnd)
            return std::nullopt;
        // The provider value just before: `"provider": "…", ` or `"provider": null, `.
        const char* q = skipBlanksBack(begin, at);
        if (q == begin || q[-1] != ',')
            return std::nullopt;
        q = skipBlanksBack(begin, q - 1);
        Span span;
        const char* valueBegin = nullptr;
        if (q - begin >= 4 && std::memcmp(q - 4, "null", 4) == 0) {
            span.providerIsNull = true;
            valueBegin = q - 4;
        } else {
            if (q == begin || q[-1] != '"')
                return std::nullopt;
            const char* closing = q - 1;
            const auto* opening = static_cast<const char*>(memrchr(begin, '"', size_t(closing - begin)));
            if (!opening)
                return std::nullopt;
            span.provider = QByteArrayView(opening + 1, closing - opening - 1);
            valueBegin = opening;
        }
        q = skipBlanksBack(begin, valueBegin);
        if (q == begin || q[-1] != ':')
            return std::nullopt;
        q = skipBlanksBack(begin, q - 1);
        if (q - begin < qsizetype(kProviderKey.size()) ||
            std::memcmp(q - kProviderKey.size(), kProviderKey.data(), kProviderKey.size()) != 0)
            return std::nullopt;
        span.sessionId = QByteArrayView(idBegin, idEnd - idBegin);
        if (std::memchr(span.sessionId.data(), '\\', size_t(span.sessionId.size())) ||
            std::memchr(span.provider.data(), '\\', size_t(span.provider.size())))
            return std::nullopt;
        const char* spanBegin = q - kProviderKey.size();
        span.bytes = QByteArrayView(spanBegin, idEnd - spanBegin);
        return span;
    }

private:
    static const char* skipBlanks(const char* p, const char* end) {
        while (p != end && (*p == ' ' || *p == '\t'))
            ++p;
        return p;
    }
    static const char* skipBlanksBack(const char* begin, const char* p) {
        while (p != begin && (p[-1] == ' ' || p[-1] == '\t'))
            --p;
        return p;
    }

    // Lines of one writer put the key at the same place, counted from the start or the end:
    // those two places are tried before a search.
    const char* findSessionIdKey(const char* begin, const char* end) {
        const qsizetype size = end - begin;
        const auto keyAt = [&](qsizetype offset) {
            return offset >= 0 && offset + qsizetype(kSessionIdKey.size()) <= size &&
                   std::memcmp(begin + offset, kSessionIdKey.data(), kSessionIdKey.size()) == 0;
        };
        const char* at = nullptr;
        if (keyAt(m_fromStart))
            at = begin + m_fromStart;
        else if (keyAt(size - m_fromEnd))
            at = end - m_fromEnd;
        else {
            const char* found = std::search(begin, end, m_searcher);
            if (found == end)
                return nullptr;
            at = found;
        }
        m_fromStart = at - begin;
        m_fromEnd = end - at;
        return at;
    }

    qsizetype m_fromStart = -1;
    qsizetype m_fromEnd = -1;
    std::boyer_moore_horspool_searcher<std::string_view::const_iterator> m_searcher{kSessionIdKey.begin(),
                                                                                    kSessionIdKey.end()};
};

// A quick hash of a span, eight bytes at a time (spans are short; any good mix will do).
size_t spanHash(QByteArrayView span) {
    quint64 hash = 0x9E3779B97F4A7C15ull ^ quint64(span.size());
    const char* p = span.data();
    qsizetype left = span.size();
    for (; left >= 8; p += 8, left -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    quint64 tail = 0;
    std::memcpy(&tail, p, size_t(left));
    hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return size_t(hash ^ (hash >> 29));
}

// The spans already seen, copied into one compact block: looking one up touches this block, not
// the far corners of a file of hundreds of megabytes.
class SpanSet {
public:
    bool contains(QByteArrayView span) const { return find(span, spanHash(span)) >= 0; }

    void insert(QByteArrayView span) {
        const size_t hash = spanHash(span);
        if (find(span, hash) >= 0)
            return;
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        place({hash, quint32(m_bytes.size()), quint32(span.size())});
        m_bytes.append(span.data(), span.size());
        ++m_count;
    }

private:
    struct Slot {
        size_t hash = 0;
        quint32 offset = 0;
        quint32 length = 0; // 0: empty (a span is never empty)
    };

    qsizetype find(QByteArrayView span, size_t hash) const {
        if (m_slots.isEmpty())
            return -1;
        const qsizetype mask = m_slots.size() - 1;
        for (qsizetype i = qsizetype(hash) & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots.at(i);
            if (slot.length == 0)
                return -1;
            if (slot.hash == hash && slot.length == quint32(span.size()) &&
                std::memcmp(m_bytes.constData() + slot.offset, span.data(), size_t(span.size())) == 0)
                return i;
        }
    }

    void place(const Slot& entry) {
        const qsizetype mask = m_slots.size() - 1;
        qsizetype i = qsizetype(entry.hash) & mask;
        while (m_slots.at(i).length != 0)
            i = (i + 1) & mask;
        m_slots[i] = entry;
    }

    void grow() {
        const QList<Slot> old =
            std::exchange(m_slots, QList<Slot>(std::max<qsizetype>(1024, m_slots.size() * 2)));
        for (const Slot& slot : old) {
            if (slot.length != 0)
                place(slot);
        }
    }

    QList<Slot> m_slots;
    QByteArray m_bytes;
    qsizetype m_count = 0;
};

bool providerMatches(const SessionSpanReader::Span& span, const HookEvent& event) {
    if (span.providerIsNull)
        return !event.provider;
    if (!event.provider)
        return false;
    return span.provider == QByteArrayView(rawValue(*event.provider).toUtf8());
}

} // namespace

std::optional<QString> hookEventKeyText(const HookEvent& event) {
    const auto id = event.normalizedSessionId();
    if (!id)
        return std::nullopt;
    return (event.provider == Provider::codex ? QStringLiteral("codex:") : QStringLiteral("claude:")) + *id;
}

HookEventReplay replayHookEvents(const QString& path, qint64 now, int orphanLimit, qint64 orphanWindow) {
    HookEventReplay replay;
    // Copied, not mapped: the file may be cut short while it is read.
    RawFile file(path);
    if (!file.isOpen())
        return replay;
    replay.read = true;
    replay.inode = file.inode();
    const qint64 oldestOrphan = now - orphanWindow;
    QList<HookEvent> orphansNewestFirst;
    SpanSet seen; // spans of sessions whose newest line has been decoded
    SessionSpanReader spans;

    // Takes a decoded event in; true when it was kept as its session's newest.
    auto take = [&](const HookEvent& event) {
        if (const auto key = hookEventKeyText(event)) {
            if (replay.events.contains(*key))
                return false;
            replay.events.insert(*key, event);
            return true;
        }
        if (orphansNewestFirst.size() < orphanLimit && event.timestamp >= oldestOrphan)
            orphansNewestFirst.append(event);
        return false;
    };
    // A line decoded as the live reader would: valid UTF-8, split at every line break it holds.
    auto decodeAll = [&](QByteArrayView line) {
        if (!isValidUtf8(line))
            return;
        QList<QByteArrayView> pieces;
        forEachLine(line, [&](QByteArrayView piece) {
            pieces.append(piece);
            return true;
        });
        for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
            if (const auto event = decodeHookLine(*it))
                take(*event);
        }
    };

    // Lines that end with a line feed: the bytes after the last one are still being written.
    const auto handLine = [&](QByteArrayView line) {
        if (line.isEmpty())
            return;
        const auto span = spans.read(line);
        if (!span) {
            decodeAll(line);
            return;
        }
        if (span->sessionId.isEmpty()) {
            if (orphansNewestFirst.size() < orphanLimit)
                decodeAll(line);
            return;
        }
        if (seen.contains(span->bytes))
            return;
        if (!isValidUtf8(line))
            return;
        const auto event = decodeHookLine(line);
        if (!event) {
            decodeAll(line); // pieces of a line holding other line breaks
            return;
        }
        take(*event);
        // Only a span read exactly as the decoder read the line stands for its session.
        if (hookEventKeyText(*event) && providerMatches(*span, *event) &&
            event->sessionId == QString::fromUtf8(span->sessionId))
            seen.insert(span->bytes);
    };
    const LinesFromTheEnd read =
        forEachLineBackwards(file, UnfinishedLine::leftOut, [&](QByteArrayView line) {
            handLine(line);
            return true;
        });
    if (read.endOfLastLine)
        replay.end = quint64(*read.endOfLastLine);
    replay.orphans.reserve(orphansNewestFirst.size());
    for (auto it = orphansNewestFirst.crbegin(); it != orphansNewestFirst.crend(); ++it)
        replay.orphans.append(*it);
    return replay;
}

} // namespace quorvel
