#include "sessions/JsonSpans.h"

#include "sessions/AgentFileText.h"

#include <unordered_set>

namespace quorvel {

namespace {

// Deep enough for any settings file, shallow enough for the stack of every thread.
constexpr int kMaxSpanDepth = 200;

class Reader {
public:
    explicit Reader(QByteArrayView text)
        : m_text(text) {}

    JsonReading read() {
        JsonReading result;
        if (!isValidUtf8(m_text)) {
            result.error = QStringLiteral("the file is not UTF-8 text");
            return result;
        }
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_at = 3;
        JsonNode root;
        skipSpace();
        if (readValue(root, 0)) {
            skipSpace();
            if (m_at == m_text.size()) {
                result.root = std::move(root);
                return result;
            }
            fail("text after the end of the value");
        }
        result.error = QStringLiteral("line %1: %2").arg(lineOf(m_failedAt)).arg(m_error);
        return result;
    }

private:
    bool fail(const QString& what) {
        if (m_error.isEmpty()) {
            m_error = what;
            m_failedAt = m_at;
        }
        return false;
    }

    int lineOf(qsizetype offset) const {
        int line = 1;
        for (qsizetype i = 0; i < offset && i < m_text.size(); ++i)
            line += m_text[i] == '\n';
        return line;
    }

    char peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }

    void skipSpace() {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_at;
        }
    }

    bool readValue(JsonNode& node, int depth) {
        if (depth > kMaxSpanDepth)
            return fail(QStringLiteral("values nested too deeply"));
        node.begin = m_at;
        bool ok = false;
        switch (peek()) {
        case '{':
            node.kind = JsonNode::Kind::object;
            ok = readObject(node, depth);
            break;
        case '[':
            node.kind = JsonNode::Kind::array;
            ok = readArray(node, depth);
            break;
        case '"':
            node.kind = JsonNode::Kind::string;
            ok = readString(node.text);
            break;
        case 't':
            node.kind = JsonNode::Kind::boolean;
            ok = readWord("true", node.text);
            break;
        case 'f':
            node.kind = JsonNode::Kind::boolean;
            ok = readWord("false", node.text);
            break;
        case 'n':
            node.kind = JsonNode::Kind::null;
            ok = readWord("null", node.text);
            break;
        default:
            node.kind = JsonNode::Kind::number;
            ok = readNumber(node.text);
        }
        node.end = m_at;
        return ok;
    }

    bool readWord(QByteArrayView word, QByteArray& text) {
        if (!m_text.sliced(m_at).startsWith(word))
            return fail(QStringLiteral("not a JSON value"));
        m_at += word.size();
        text = word.toByteArray();
        return true;
    }

    bool readDigits() {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9')
            ++m_at;
        return m_at > start;
    }

    bool readNumber(QByteArray& text) {
        const qsizetype start = m_at;
        if (peek() == '-')
            ++m_at;
        if (peek() == '0')
            ++m_at;
        else if (!readDigits())
            return fail(QStringLiteral("not a JSON value"));
        if (peek() == '.') {
            ++m_at;
            if (!readDigits())
                return fail(QStringLiteral("a number without digits after its point"));
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_at;
            if (peek() == '+' || peek() == '-')
                ++m_at;
            if (!readDigits())
                return fail(QStringLiteral("a number without digits in its exponent"));
        }
        text = m_text.sliced(start, m_at - start).toByteArray();
        return true;
    }

    int readHex4() {
        if (m_text.size() - m_at < 4)
            return -1;
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_at + i];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        m_at += 4;
        return value;
    }

    static void appendUtf8(QByteArray& out, char32_t code) {
        // Lone surrogates are kept as their three-byte form, so that different texts stay different.
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    bool readString(QByteArray& out) {
        ++m_at; // the opening quote
        qsizetype runStart = m_at;
        while (m_at < m_text.size()) {
            const auto c = static_cast<unsigned char>(m_text[m_at]);
            if (c == '"') {
                out += m_text.sliced(runStart, m_at - runStart);
                ++m_at;
                return true;
            }
            if (c < 0x20)
                return fail(QStringLiteral("a control character inside a string"));
            if (c != '\\') {
                ++m_at;
                continue;
            }
            out += m_text.sliced(runStart, m_at - runStart);
            ++m_at;
            const char escape = peek();
            ++m_at;
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                out += escape;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                int code = readHex4();
                if (code < 0)
                    return fail(QStringLiteral("a broken \\u escape"));
                if (code >= 0xD800 && code <= 0xDBFF && m_text.sliced(m_at).startsWith("\\u")) {
                    const qsizetype pairAt = m_at;
                    m_at += 2;
                    const int low = readHex4();
                    if (low >= 0xDC00 && low <= 0xDFFF)
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    else
                        m_at = pairAt;
                }
                appendUtf8(out, char32_t(code));
                break;
            }
            default:
                --m_at;
                return fail(QStringLiteral("an unknown escape inside a string"));
            }
            runStart = m_at;
        }
        return fail(QStringLiteral("a string that does not end"));
    }

    bool readObject(JsonNode& node, int depth) {
        ++m_at;
        skipSpace();
        if (peek() == '}') {
            ++m_at;
            return true;
        }
        std::unordered_set<std::string> keys;
        while (true) {
            if (peek() != '"')
                return fail(QStringLiteral("a key that is not a string"));
            JsonMember member;
            member.keyBegin = m_at;
            if (!readString(member.key))
                return false;
            if (!keys.insert(member.key.toStdString()).second) {
                m_at = member.keyBegin;
                return fail(
                    QStringLiteral("the key \"%1\" twice in one object").arg(QString::fromUtf8(member.key)));
            }
            skipSpace();
            if (peek() != ':')
                return fail(QStringLiteral("no colon after a key"));
            ++m_at;
            skipSpace();
            if (!readValue(member.value, depth + 1))
                return false;
            node.members.push_back(std::move(member));
            skipSpace();
            if (peek() == '}') {
                ++m_at;
                return true;
            }
            if (peek() != ',')
                return fail(QStringLiteral("no comma between two members"));
            ++m_at;
            skipSpace();
        }
    }

    bool readArray(JsonNode& node, int depth) {
        ++m_at;
        skipSpace();
        if (peek() == ']') {
            ++m_at;
            return true;
        }
        while (true) {
            JsonNode element;
            if (!readValue(element, depth + 1))
                return false;
            node.elements.push_back(std::move(element));
            skipSpace();
            if (peek() == ']') {
                ++m_at;
                return true;
            }
            if (peek() != ',')
                return fail(QStringLiteral("no comma between two elements"));
            ++m_at;
            skipSpace();
        }
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
    QString m_error;
    qsizetype m_failedAt = 0;
};

void writeTo(QByteArray& out, const JsonNode& value, const QByteArray& indent, const JsonLayout& layout) {
    const bool object = value.kind == JsonNode::Kind::object;
    if (value.kind == JsonNode::Kind::string) {
        out += quotedJsonString(value.text);
        return;
    }
    if (!object && value.kind != JsonNode::Kind::array) {
        out += value.text;
        return;
    }
    out += object ? '{' : '[';
    const QByteArray inner = indent + layout.unit;
    const qsizetype count = value.itemCount();
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            out += layout.unit.isEmpty() ? layout.separator : QByteArray(",");
        if (!layout.unit.isEmpty())
            out += layout.lineBreak + inner;
        if (object) {
            out += quotedJsonString(value.members[i].key) + layout.colon;
            writeTo(out, value.members[i].value, inner, layout);
        } else {
            writeTo(out, value.elements[i], inner, layout);
        }
    }
    if (count > 0 && !layout.unit.isEmpty())
        out += layout.lineBreak + indent;
    out += object ? '}' : ']';
}

} // namespace

const JsonNode* JsonNode::member(QByteArrayView key) const {
    for (const JsonMember& m : members) {
        if (m.key == key)
            return &m.value;
    }
    return nullptr;
}

qsizetype JsonNode::itemCount() const {
    return qsizetype(kind == Kind::object ? members.size() : elements.size());
}

JsonNode JsonNode::string(const QByteArray& text) {
    JsonNode node;
    node.kind = Kind::string;
    node.text = text;
    return node;
}

bool sameJson(const JsonNode& a, const JsonNode& b) {
    if (a.kind != b.kind || a.text != b.text || a.members.size() != b.members.size() ||
        a.elements.size() != b.elements.size())
        return false;
    for (size_t i = 0; i < a.members.size(); ++i) {
        if (a.members[i].key != b.members[i].key || !sameJson(a.members[i].value, b.members[i].value))
            return false;
    }
    for (size_t i = 0; i < a.elements.size(); ++i) {
        if (!sameJson(a.elements[i], b.elements[i]))
            return false;
    }
    return true;
}

JsonReading readJsonSpans(QByteArrayView text) {
    return Reader(text).read();
}

QByteArray writeJson(const JsonNode& value, const QByteArray& indent, const JsonLayout& layout) {
    QByteArray out;
    writeTo(out, value, indent, layout);
    return out;
}

QByteArray quotedJsonString(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += "\\u00" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

} // namespace quorvel
