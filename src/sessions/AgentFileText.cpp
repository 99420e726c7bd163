#include "sessions/AgentFileText.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quorvel {

namespace agentfiletext {

// The end of the run of plain ASCII that starts at `p`, to within 16 bytes: the first block of
// 16 that holds another byte, or the last few bytes before `end`. 64 bytes a step where the
// processor allows.
Q_ALWAYS_INLINE const unsigned char* asciiRunEnd(const unsigned char* p, const unsigned char* end) {
#ifdef __SSE2__
    const auto load = [](const unsigned char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    while (end - p >= 64) {
        const __m128i any =
            _mm_or_si128(_mm_or_si128(load(p), load(p + 16)), _mm_or_si128(load(p + 32), load(p + 48)));
        if (_mm_movemask_epi8(any) != 0)
            break;
        p += 64;
    }
    while (end - p >= 16 && _mm_movemask_epi8(load(p)) == 0)
        p += 16;
#else
    while (end - p >= 16) {
        quint64 first = 0;
        quint64 second = 0;
        std::memcpy(&first, p, 8);
        std::memcpy(&second, p + 8, 8);
        if (((first | second) & 0x8080808080808080ULL) != 0)
            break;
        p += 16;
    }
#endif
    return p;
}

// The first byte at or after `i` that may begin a line break: U+000A..U+000D, or the lead byte
// of U+0085 (0xC2) or of U+2028 and U+2029 (0xE2). Sixteen bytes at a time where the processor
// allows; the caller looks at each candidate.
qsizetype nextBreakCandidate(const char* data, qsizetype i, qsizetype size) {
#ifdef __SSE2__
    const __m128i tenth = _mm_set1_epi8(0x0A);
    const __m128i three = _mm_set1_epi8(3);
    const __m128i c2 = _mm_set1_epi8(char(0xC2));
    const __m128i e2 = _mm_set1_epi8(char(0xE2));
    while (size - i >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i offset = _mm_sub_epi8(bytes, tenth);
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(offset, three), offset);
        const __m128i leads = _mm_or_si128(_mm_cmpeq_epi8(bytes, c2), _mm_cmpeq_epi8(bytes, e2));
        const int mask = _mm_movemask_epi8(_mm_or_si128(control, leads));
        if (mask != 0)
            return i + __builtin_ctz(unsigned(mask));
        i += 16;
    }
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
    return i;
}

// One past the last byte before `end` that may end a line break (see nextBreakCandidate; here the
// last byte of U+0085, U+2028 or U+2029: 0x85, 0xA8, 0xA9), or a point from which the caller
// looks at each byte backwards.
qsizetype previousBreakCandidate(const char* data, qsizetype end) {
#ifdef __SSE2__
    const __m128i tenth = _mm_set1_epi8(0x0A);
    const __m128i three = _mm_set1_epi8(3);
    const __m128i x85 = _mm_set1_epi8(char(0x85));
    const __m128i xa8 = _mm_set1_epi8(char(0xA8));
    const __m128i xa9 = _mm_set1_epi8(char(0xA9));
    while (end >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + end - 16));
        const __m128i offset = _mm_sub_epi8(bytes, tenth);
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(offset, three), offset);
        const __m128i lasts = _mm_or_si128(
            _mm_cmpeq_epi8(bytes, x85), _mm_or_si128(_mm_cmpeq_epi8(bytes, xa8), _mm_cmpeq_epi8(bytes, xa9)));
        const int mask = _mm_movemask_epi8(_mm_or_si128(control, lasts));
        if (mask != 0)
            return end - 16 + (32 - __builtin_clz(unsigned(mask)));
        end -= 16;
    }
#else
    Q_UNUSED(data);
#endif
    return end;
}

} // namespace agentfiletext

bool isValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Runs of plain ASCII, the bulk of every agent file, are passed 16 bytes at a time.
        p = agentfiletext::asciiRunEnd(p, end);
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        unsigned int min = 0;
        unsigned int code = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
            code = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

namespace {

qsizetype splitLines(QByteArrayView bytes, bool includeEmpty,
                     const std::function<bool(QByteArrayView)>& line) {
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    qsizetype i = 0;
    auto handOn = [&](qsizetype endOfLine, qsizetype next) {
        if ((includeEmpty || endOfLine > start) && !line(QByteArrayView(data + start, endOfLine - start)))
            return false;
        start = next;
        return true;
    };
    while (i < size) {
        i = agentfiletext::nextBreakCandidate(data, i, size);
        if (i == size)
            break;
        const auto c = static_cast<unsigned char>(data[i]);
        if (c >= 0x0A && c <= 0x0D) {
            if (!handOn(i, i + 1))
                return i + 1;
            ++i;
        } else if (c == 0xC2 && i + 1 < size && static_cast<unsigned char>(data[i + 1]) == 0x85) {
            if (!handOn(i, i + 2))
                return i + 2;
            i += 2;
        } else if (c == 0xE2 && i + 2 < size && static_cast<unsigned char>(data[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(data[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(data[i + 2]) == 0xA9)) {
            if (!handOn(i, i + 3))
                return i + 3;
            i += 3;
        } else {
            ++i;
        }
    }
    if (size > start && !line(QByteArrayView(data + start, size - start)))
        return size;
    return size;
}

} // namespace

qsizetype forEachLine(QByteArrayView bytes, const std::function<bool(QByteArrayView)>& line) {
    return splitLines(bytes, false, line);
}

qsizetype forEachPiece(QByteArrayView bytes, const std::function<bool(QByteArrayView)>& piece) {
    return splitLines(bytes, true, piece);
}

void forEachJsonLine(QByteArrayView bytes, const std::function<bool(QByteArrayView)>& record) {
    const char* data = bytes.data();
    qsizetype start = 0;
    while (start < bytes.size()) {
        const auto* feed =
            static_cast<const char*>(std::memchr(data + start, '\n', size_t(bytes.size() - start)));
        const qsizetype end = feed ? feed - data : bytes.size();
        const QByteArrayView stretch(data + start, end - start);
        start = end + 1;
        if (stretch.trimmed().isEmpty())
            continue;
        if (isValidUtf8(stretch) && record(stretch))
            continue;
        forEachLine(stretch, [&](QByteArrayView piece) {
            if (piece.size() < stretch.size() && isValidUtf8(piece))
                record(piece);
            return true;
        });
    }
}

qsizetype endOfLastLine(QByteArrayView bytes) {
    for (qsizetype i = agentfiletext::previousBreakCandidate(bytes.data(), bytes.size()) - 1; i >= 0; --i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x0A && c <= 0x0D)
            return i + 1;
        if (c == 0x85 && i >= 1 && static_cast<unsigned char>(bytes[i - 1]) == 0xC2)
            return i + 1;
        if ((c == 0xA8 || c == 0xA9) && i >= 2 && static_cast<unsigned char>(bytes[i - 1]) == 0x80 &&
            static_cast<unsigned char>(bytes[i - 2]) == 0xE2)
            return i + 1;
    }
    return 0;
}

QStringList splitAtNewlines(const QString& text) {
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(text.mid(start));
    return pieces;
}

namespace {

bool isSpaceOrTab(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString trimSpacesAndTabs(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString trimWhitespaceAndNewlines(const QString& text) {
    return text.trimmed();
}

namespace {

bool isPlainAscii(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x80 || c == QLatin1Char('\r'))
            return false;
    }
    return true;
}

} // namespace

qsizetype graphemeCount(const QString& text) {
    if (isPlainAscii(text))
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString graphemePrefix(const QString& text, qsizetype count) {
    if (isPlainAscii(text))
        return text.left(count);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    qsizetype position = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        position = next;
        ++taken;
    }
    return text.left(position);
}

} // namespace quorvel
