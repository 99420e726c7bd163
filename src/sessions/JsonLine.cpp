#include "sessions/JsonLine.h"

#include "sessions/AgentFileText.h"

#include <QByteArray>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace quorvel {

namespace {

constexpr int kMaxDepth = 256;

struct Cursor {
    const char* p;
    const char* end;
    const char* begin; // the line's first byte

    Q_ALWAYS_INLINE void skipSpace() {
        while (p < end && static_cast<unsigned char>(*p) <= ' ' &&
               (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }
};

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// The first byte at or after `p` that a string scan must look at: a quote, a backslash, a
// control character or, unless `nonAsciiToo` is false, a byte of a multi-byte character.
// Sixteen bytes at a time where the processor allows: prompts and paths are long runs of
// plain characters.
const char* nextSpecialByte(const char* p, const char* end, const char* begin, bool nonAsciiToo) {
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i minusOne = _mm_set1_epi8(-1);
    auto specialMask = [&](const char* at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // As signed bytes, controls and the bytes of multi-byte characters are both below 0x20.
        __m128i low = _mm_cmplt_epi8(bytes, space);
        if (!nonAsciiToo)
            low = _mm_and_si128(low, _mm_cmpgt_epi8(bytes, minusOne));
        return unsigned(_mm_movemask_epi8(
            _mm_or_si128(low, _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)))));
    };
    while (end - p >= 16) {
        const unsigned mask = specialMask(p);
        if (mask != 0)
            return p + __builtin_ctz(mask);
        p += 16;
    }
    // The last few bytes of a line: the 16 that end it, without those before `p`.
    if (p < end && end - begin >= 16) {
        const char* at = end - 16;
        const unsigned mask = specialMask(at) & ~((1u << (p - at)) - 1);
        return mask != 0 ? at + __builtin_ctz(mask) : end;
    }
#else
    Q_UNUSED(begin);
#endif
    while (p < end) {
        const auto ch = static_cast<unsigned char>(*p);
        if (ch == '"' || ch == '\\' || ch < 0x20 || (nonAsciiToo && ch >= 0x80))
            return p;
        ++p;
    }
    return p;
}

// A string starting at its opening quote; `raw` gets its contents.
bool readString(Cursor& c, QByteArrayView* raw, bool* escaped) {
    if (c.p >= c.end || *c.p != '"')
        return false;
    const char* start = ++c.p;
    bool hasEscape = false;
    bool hasNonAscii = false;
    while (true) {
        c.p = nextSpecialByte(c.p, c.end, c.begin, !hasNonAscii);
        if (c.p >= c.end)
            return false;
        const auto ch = static_cast<unsigned char>(*c.p);
        if (ch == '"') {
            *raw = QByteArrayView(start, c.p - start);
            *escaped = hasEscape;
            ++c.p;
            // The full parser rejects the whole line over a string that is not UTF-8.
            return !hasNonAscii || isValidUtf8(*raw);
        }
        if (ch >= 0x80) {
            hasNonAscii = true;
            ++c.p;
            continue;
        }
        if (ch < 0x20)
            return false;
        // A backslash.
        hasEscape = true;
        if (c.p + 1 >= c.end)
            return false;
        const char e = c.p[1];
        if (e == 'u') {
            if (c.end - c.p < 6 || !isHex(c.p[2]) || !isHex(c.p[3]) || !isHex(c.p[4]) || !isHex(c.p[5]))
                return false;
            // Surrogates (escaped pairs, or broken halves) are left to the full parser.
            const int unit = (hexValue(c.p[2]) << 12) | (hexValue(c.p[3]) << 8);
            if (unit >= 0xD800 && unit <= 0xDF00)
                return false;
            c.p += 6;
            continue;
        }
        if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't')
            return false;
        c.p += 2;
    }
}

// A number token; `integer` is set when it is a plain integer that fits 64 bits.
bool readNumber(Cursor& c, JsonLine::Value* value) {
    const char* start = c.p;
    if (c.p < c.end && *c.p == '-')
        ++c.p;
    if (c.p >= c.end)
        return false;
    if (*c.p == '0') {
        ++c.p;
    } else if (*c.p >= '1' && *c.p <= '9') {
        while (c.p < c.end && *c.p >= '0' && *c.p <= '9')
            ++c.p;
    } else {
        return false;
    }
    bool plain = true;
    if (c.p < c.end && *c.p == '.') {
        plain = false;
        ++c.p;
        if (c.p >= c.end || *c.p < '0' || *c.p > '9')
            return false;
        while (c.p < c.end && *c.p >= '0' && *c.p <= '9')
            ++c.p;
    }
    if (c.p < c.end && (*c.p == 'e' || *c.p == 'E')) {
        plain = false;
        ++c.p;
        if (c.p < c.end && (*c.p == '+' || *c.p == '-'))
            ++c.p;
        if (c.p >= c.end || *c.p < '0' || *c.p > '9')
            return false;
        while (c.p < c.end && *c.p >= '0' && *c.p <= '9')
            ++c.p;
    }
    value->raw = QByteArrayView(start, c.p - start);
    value->kind = JsonLine::Kind::number;
    // Up to 18 digits always fit.
    const qsizetype digits = value->raw.size() - (*start == '-' ? 1 : 0);
    if (plain && digits <= 18) {
        qint64 n = 0;
        for (const char* d = *start == '-' ? start + 1 : start; d < c.p; ++d)
            n = n * 10 + (*d - '0');
        value->integer = *start == '-' ? -n : n;
        value->kind = JsonLine::Kind::integer;
        return true;
    }
    // The full parser refuses the whole line over a number a double cannot hold (1e999, 1e-999,
    // a 400-digit integer); it reads it with the same conversion.
    bool fits = false;
    QByteArray::fromRawData(start, c.p - start).toDouble(&fits);
    return fits;
}

bool readLiteral(Cursor& c, const char* word) {
    for (; *word; ++word, ++c.p) {
        if (c.p >= c.end || *c.p != *word)
            return false;
    }
    return true;
}

bool readValue(Cursor& c, JsonLine::Value* value, int depth);

bool skipContainer(Cursor& c, int depth, char close) {
    if (depth > kMaxDepth)
        return false;
    ++c.p; // the opening bracket
    c.skipSpace();
    if (c.p < c.end && *c.p == close) {
        ++c.p;
        return true;
    }
    while (true) {
        if (close == '}') {
            QByteArrayView key;
            bool escaped = false;
            if (!readString(c, &key, &escaped))
                return false;
            c.skipSpace();
            if (c.p >= c.end || *c.p != ':')
                return false;
            ++c.p;
            c.skipSpace();
        }
        JsonLine::Value inner;
        if (!readValue(c, &inner, depth + 1))
            return false;
        c.skipSpace();
        if (c.p >= c.end)
            return false;
        if (*c.p == ',') {
            ++c.p;
            c.skipSpace();
            continue;
        }
        if (*c.p == close) {
            ++c.p;
            return true;
        }
        return false;
    }
}

bool readValue(Cursor& c, JsonLine::Value* value, int depth) {
    if (c.p >= c.end)
        return false;
    const char* start = c.p;
    switch (*c.p) {
    case '"':
        value->kind = JsonLine::Kind::string;
        return readString(c, &value->raw, &value->escaped);
    case '{':
        value->kind = JsonLine::Kind::object;
        if (!skipContainer(c, depth, '}'))
            return false;
        value->raw = QByteArrayView(start, c.p - start);
        return true;
    case '[':
        value->kind = JsonLine::Kind::array;
        if (!skipContainer(c, depth, ']'))
            return false;
        value->raw = QByteArrayView(start, c.p - start);
        return true;
    case 't':
        value->kind = JsonLine::Kind::boolean;
        value->raw = QByteArrayView("true");
        return readLiteral(c, "true");
    case 'f':
        value->kind = JsonLine::Kind::boolean;
        value->raw = QByteArrayView("false");
        return readLiteral(c, "false");
    case 'n':
        value->kind = JsonLine::Kind::null;
        value->raw = QByteArrayView("null");
        return readLiteral(c, "null");
    default:
        return readNumber(c, value);
    }
}

// Keys are short: sizes and first bytes tell most apart without a call.
Q_ALWAYS_INLINE bool sameKey(QByteArrayView key, const char* other, qsizetype size) {
    return key.size() == size &&
           (size == 0 || (key.front() == other[0] && std::memcmp(key.data(), other, size_t(size)) == 0));
}

} // namespace

bool JsonLine::read(QByteArrayView line) {
    m_fields.clear();
    Cursor c{line.data(), line.data() + line.size(), line.data()};
    c.skipSpace();
    if (c.p >= c.end || *c.p != '{')
        return false;
    ++c.p;
    c.skipSpace();
    if (c.p < c.end && *c.p == '}') {
        ++c.p;
    } else {
        while (true) {
            Field field;
            bool escaped = false;
            if (!readString(c, &field.key, &escaped) || escaped)
                return false;
            for (const Field& seen : std::as_const(m_fields)) {
                if (sameKey(seen.key, field.key.data(), field.key.size()))
                    return false;
            }
            c.skipSpace();
            if (c.p >= c.end || *c.p != ':')
                return false;
            ++c.p;
            c.skipSpace();
            if (!readValue(c, &field.value, 1))
                return false;
            m_fields.append(field);
            c.skipSpace();
            if (c.p >= c.end)
                return false;
            if (*c.p == ',') {
                ++c.p;
                c.skipSpace();
                continue;
            }
            if (*c.p == '}') {
                ++c.p;
                break;
            }
            return false;
        }
    }
    c.skipSpace();
    return c.p == c.end;
}

JsonLine::Value JsonLine::value(QLatin1StringView key) const {
    for (const Field& field : m_fields) {
        if (sameKey(field.key, key.data(), key.size()))
            return field.value;
    }
    return {};
}

QString JsonLine::text(const Value& value) {
    if (!value.escaped)
        return QString::fromUtf8(value.raw);
    QString out;
    out.reserve(value.raw.size());
    const char* p = value.raw.data();
    const char* end = p + value.raw.size();
    const char* run = p;
    auto flush = [&](const char* upTo) {
        // Between escapes the full parser keeps a byte order mark where the plain UTF-8 decoder
        // would drop one that leads what it is given.
        while (upTo - run >= 3 && run[0] == '\xEF' && run[1] == '\xBB' && run[2] == '\xBF') {
            out += QChar(u'\uFEFF');
            run += 3;
        }
        if (upTo > run)
            out += QString::fromUtf8(run, upTo - run);
    };
    while (p < end) {
        if (*p != '\\') {
            ++p;
            continue;
        }
        flush(p);
        const char e = p[1];
        if (e == 'u') {
            const char16_t unit = char16_t((hexValue(p[2]) << 12) | (hexValue(p[3]) << 8) |
                                           (hexValue(p[4]) << 4) | hexValue(p[5]));
            out += QChar(unit);
            p += 6;
        } else {
            switch (e) {
            case 'b':
                out += QChar(u'\b');
                break;
            case 'f':
                out += QChar(u'\f');
                break;
            case 'n':
                out += QChar(u'\n');
                break;
            case 'r':
                out += QChar(u'\r');
                break;
            case 't':
                out += QChar(u'\t');
                break;
            default:
                out += QLatin1Char(e);
                break;
            }
            p += 2;
        }
        run = p;
    }
    flush(p);
    return out;
}

bool JsonLine::isText(const Value& value, QLatin1StringView word) {
    if (value.kind != Kind::string)
        return false;
    // Decoding drops a leading byte order mark, so only other plain strings compare as written.
    if (!value.escaped && !value.raw.startsWith("\xEF\xBB\xBF"))
        return value.raw == QByteArrayView(word.data(), word.size());
    return text(value) == word;
}

QVarLengthArray<JsonLine::Value, 8> JsonLine::elements(const Value& array) {
    QVarLengthArray<Value, 8> out;
    if (array.kind != Kind::array)
        return out;
    Cursor c{array.raw.data() + 1, array.raw.data() + array.raw.size(), array.raw.data()};
    c.skipSpace();
    while (c.p < c.end && *c.p != ']') {
        Value element;
        if (!readValue(c, &element, 1))
            break;
        out.append(element);
        c.skipSpace();
        if (c.p < c.end && *c.p == ',')
            ++c.p;
        c.skipSpace();
    }
    return out;
}

} // namespace quorvel
