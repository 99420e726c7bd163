#include "sessions/JsonLine.h"

#include "sessions/AgentFileText.h"

namespace quorvel {

namespace {

constexpr int kMaxDepth = 256;

struct Cursor {
    const char* p;
    const char* end;

    void skipSpace() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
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

// A string starting at its opening quote; `raw` gets its contents.
bool readString(Cursor& c, QByteArrayView* raw, bool* escaped) {
    if (c.p >= c.end || *c.p != '"')
        return false;
    const char* start = ++c.p;
    bool hasEscape = false;
    bool hasNonAscii = false;
    while (c.p < c.end) {
        const auto ch = static_cast<unsigned char>(*c.p);
        if (ch == '"') {
            *raw = QByteArrayView(start, c.p - start);
            *escaped = hasEscape;
            ++c.p;
            // The full parser rejects the whole line over a string that is not UTF-8.
            return !hasNonAscii || isValidUtf8(*raw);
        }
        hasNonAscii |= ch >= 0x80;
        if (ch < 0x20)
            return false;
        if (ch == '\\') {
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
            continue;
        }
        ++c.p;
    }
    return false;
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
    // Up to 18 digits always fit; longer integers are left to the full parser's judgement.
    const qsizetype digits = value->raw.size() - (*start == '-' ? 1 : 0);
    if (plain && digits <= 18) {
        qint64 n = 0;
        for (const char* d = *start == '-' ? start + 1 : start; d < c.p; ++d)
            n = n * 10 + (*d - '0');
        value->integer = *start == '-' ? -n : n;
        value->kind = JsonLine::Kind::integer;
    }
    return true;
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
        return readLiteral(c, "true");
    case 'f':
        value->kind = JsonLine::Kind::boolean;
        return readLiteral(c, "false");
    case 'n':
        value->kind = JsonLine::Kind::null;
        return readLiteral(c, "null");
    default:
        return readNumber(c, value);
    }
}

} // namespace

bool JsonLine::read(QByteArrayView line) {
    m_fields.clear();
    Cursor c{line.data(), line.data() + line.size()};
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
                if (seen.key == field.key)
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
        if (field.key == QByteArrayView(key.data(), key.size()))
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

} // namespace quorvel
