#include "sessions/TomlNotifyEditing.h"

#include <QRegularExpression>

namespace quorvel {

namespace {

bool isBlank(const QString& line) {
    return line.trimmed().isEmpty();
}

bool isTableHeader(const QString& line) {
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

// Index just past a one-line basic or literal string that opens at `start`, or the line's end
// when the string is not closed on this line.
qsizetype skipString(const QString& text, qsizetype start, bool* closed = nullptr) {
    const QChar quote = text.at(start);
    if (closed)
        *closed = false;
    qsizetype i = start + 1;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n'))
            return i;
        if (quote == QLatin1Char('"') && c == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        if (c == quote) {
            if (closed)
                *closed = true;
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

// "[" minus "]" in the line before its first comment, counting only outside strings.
int bracketBalance(const QString& line) {
    int balance = 0;
    qsizetype i = 0;
    while (i < line.size()) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('#'))
            break;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = skipString(line, i);
            continue;
        }
        if (c == QLatin1Char('['))
            ++balance;
        else if (c == QLatin1Char(']'))
            --balance;
        ++i;
    }
    return balance;
}

int hexValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Decodes the body of a basic string; false when it holds an escape TOML does not define.
bool unescapeBasic(QStringView body, QString& out) {
    bool ok = true;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= body.size()) {
            out.append(c);
            continue;
        }
        const QChar e = body.at(++i);
        switch (e.unicode()) {
        case '"':
            out.append(QLatin1Char('"'));
            break;
        case '\\':
            out.append(QLatin1Char('\\'));
            break;
        case 'b':
            out.append(QLatin1Char('\b'));
            break;
        case 't':
            out.append(QLatin1Char('\t'));
            break;
        case 'n':
            out.append(QLatin1Char('\n'));
            break;
        case 'f':
            out.append(QLatin1Char('\f'));
            break;
        case 'r':
            out.append(QLatin1Char('\r'));
            break;
        case 'e':
            out.append(QChar(0x1B));
            break;
        case 'u':
        case 'U': {
            const int digits = e == QLatin1Char('u') ? 4 : 8;
            char32_t code = 0;
            bool valid = i + digits < body.size();
            for (int k = 1; valid && k <= digits; ++k) {
                const int v = hexValue(body.at(i + k));
                if (v < 0)
                    valid = false;
                else
                    code = code * 16 + char32_t(v);
            }
            if (!valid || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                ok = false;
                out.append(QLatin1Char('\\')).append(e);
                break;
            }
            out.append(QString::fromUcs4(&code, 1));
            i += digits;
            break;
        }
        default:
            ok = false;
            out.append(QLatin1Char('\\')).append(e);
        }
    }
    return ok;
}

struct ArrayReading {
    QStringList items;
    bool wellFormed = true;
};

// Reads the string items of the value that follows "=" in an assignment's text. Items are taken
// from both string forms; anything else (numbers, nested arrays, multi-line strings, text after
// the closing bracket) only marks the value as not well formed.
ArrayReading readStringArray(const QString& text) {
    ArrayReading result;
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    qsizetype i = equals + 1;
    enum class Expect { open, itemOrClose, commaOrClose, end } expect = Expect::open;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('#')) {
            const qsizetype eol = text.indexOf(QLatin1Char('\n'), i);
            i = eol < 0 ? text.size() : eol;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            bool closed = false;
            const qsizetype after = skipString(text, i, &closed);
            if (expect != Expect::itemOrClose || !closed || text.mid(i, 3) == QString(3, c))
                result.wellFormed = false;
            const QStringView body = QStringView(text).mid(i + 1, after - i - 1 - (closed ? 1 : 0));
            QString item;
            if (c == QLatin1Char('"')) {
                if (!unescapeBasic(body, item))
                    result.wellFormed = false;
            } else {
                item = body.toString();
            }
            result.items.append(item);
            expect = Expect::commaOrClose;
            i = after;
            continue;
        }
        if (c == QLatin1Char('[') && expect == Expect::open) {
            expect = Expect::itemOrClose;
        } else if (c == QLatin1Char(',') && expect == Expect::commaOrClose) {
            expect = Expect::itemOrClose;
        } else if (c == QLatin1Char(']') &&
                   (expect == Expect::itemOrClose || expect == Expect::commaOrClose)) {
            expect = Expect::end;
        } else {
            result.wellFormed = false;
        }
        ++i;
    }
    if (expect != Expect::end)
        result.wellFormed = false;
    return result;
}

std::optional<QString> assignmentText(const QString& key, const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto range = findTomlKeyRange(key, lines);
    if (!range)
        return std::nullopt;
    return lines.mid(range->first, range->last - range->first + 1).join(QLatin1Char('\n'));
}

} // namespace

std::optional<TomlLineRange> findTomlKeyRange(const QString& key, const QStringList& lines) {
    if (lines.isEmpty() || isTableHeader(lines.first()))
        return std::nullopt;
    qsizetype topLevelEnd = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isTableHeader(lines.at(i))) {
            topLevelEnd = i;
            break;
        }
    }
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(key) +
                                         QStringLiteral("\\s*="),
                                     QRegularExpression::UseUnicodePropertiesOption);
    for (qsizetype i = 0; i < topLevelEnd; ++i) {
        const QString trimmed = lines.at(i).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (!pattern.match(trimmed).hasMatch())
            continue;
        int balance = bracketBalance(lines.at(i));
        qsizetype last = i;
        while (balance > 0 && last + 1 < topLevelEnd) {
            ++last;
            balance += bracketBalance(lines.at(last));
        }
        return TomlLineRange{int(i), int(last)};
    }
    return std::nullopt;
}

std::optional<QStringList> parseTomlStringArray(const QString& key, const QString& text) {
    const auto assignment = assignmentText(key, text);
    if (!assignment)
        return std::nullopt;
    return readStringArray(*assignment).items;
}

bool isReadableTomlStringArray(const QString& key, const QString& text) {
    const auto assignment = assignmentText(key, text);
    return assignment && readStringArray(*assignment).wellFormed;
}

QString formatTomlStringArray(const QStringList& items) {
    QStringList quoted;
    quoted.reserve(items.size());
    for (const QString& item : items) {
        QString escaped;
        escaped.reserve(item.size() + 2);
        for (const QChar c : item) {
            switch (c.unicode()) {
            case '\\':
                escaped += QLatin1String("\\\\");
                break;
            case '"':
                escaped += QLatin1String("\\\"");
                break;
            case '\b':
                escaped += QLatin1String("\\b");
                break;
            case '\t':
                escaped += QLatin1String("\\t");
                break;
            case '\n':
                escaped += QLatin1String("\\n");
                break;
            case '\f':
                escaped += QLatin1String("\\f");
                break;
            case '\r':
                escaped += QLatin1String("\\r");
                break;
            default:
                // Other control characters are not allowed raw inside a basic string.
                if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                    escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                else
                    escaped += c;
            }
        }
        quoted.append(QLatin1Char('"') + escaped + QLatin1Char('"'));
    }
    return QLatin1Char('[') + quoted.join(QLatin1String(", ")) + QLatin1Char(']');
}

QString renderTomlKey(const QString& key, const QStringList& items,
                      const std::optional<QString>& markerComment, const QString& text) {
    QStringList lines = text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
    QStringList block;
    if (markerComment)
        block.append(*markerComment);
    block.append(key + QLatin1String(" = ") + formatTomlStringArray(items));

    if (const auto range = findTomlKeyRange(key, lines)) {
        int first = range->first;
        if (first > 0 && lines.at(first - 1).trimmed() == QLatin1String(kCodexMarkerComment))
            --first;
        lines.remove(first, range->last - first + 1);
        for (qsizetype k = 0; k < block.size(); ++k)
            lines.insert(first + k, block.at(k));
        return lines.join(QLatin1Char('\n'));
    }

    qsizetype header = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isTableHeader(lines.at(i))) {
            header = i;
            break;
        }
    }
    if (header >= 0) {
        block.append(QString());
        for (qsizetype k = 0; k < block.size(); ++k)
            lines.insert(header + k, block.at(k));
    } else {
        lines.append(block);
    }
    return lines.join(QLatin1Char('\n'));
}

QString removeTomlKey(const QString& key, const QString& markerComment, const QString& text) {
    if (text.isEmpty())
        return text;
    QStringList lines = text.split(QLatin1Char('\n'));
    const auto range = findTomlKeyRange(key, lines);
    if (!range)
        return text;
    int first = range->first;
    if (first > 0 && lines.at(first - 1).trimmed() == markerComment)
        --first;
    lines.remove(first, range->last - first + 1);

    if (first < lines.size() && isBlank(lines.at(first))) {
        if (first > 0 && isBlank(lines.at(first - 1))) {
            // Two empty lines met where the assignment was: keep one.
            lines.removeAt(first);
        } else if (first + 1 < lines.size() && isTableHeader(lines.at(first + 1))) {
            // The empty line that an insertion before the first table put after the assignment:
            // without it the file returns to exactly what it was before the insertion.
            lines.removeAt(first);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvel
