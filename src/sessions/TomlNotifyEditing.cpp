#include "sessions/TomlNotifyEditing.h"

#include <QStringDecoder>

#include <toml++/toml.h>

#include <algorithm>
#include <vector>

namespace quorvel {

namespace {

const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

QString notAPlainList(const QString& key) {
    return QStringLiteral("its %1 setting is not a plain list of strings, so it was left unchanged").arg(key);
}

// Turns the parser's line and column (from 1, columns counted in code points) into byte offsets.
class LineIndex {
public:
    explicit LineIndex(QByteArrayView text)
        : m_text(text) {
        m_starts.push_back(text.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == '\n')
                m_starts.push_back(i + 1);
        }
    }

    // -1 for a line the text does not have.
    qsizetype lineStart(toml::source_index line) const {
        return line >= 1 && line <= m_starts.size() ? m_starts[line - 1] : -1;
    }

    qsizetype offset(const toml::source_position& position) const {
        qsizetype at = lineStart(position.line);
        if (at < 0 || position.column < 1)
            return -1;
        for (toml::source_index column = 1; column < position.column; ++column) {
            if (at >= m_text.size())
                return -1;
            ++at;
            while (at < m_text.size() && (static_cast<unsigned char>(m_text[at]) & 0xC0) == 0x80)
                ++at;
        }
        return at;
    }

private:
    QByteArrayView m_text;
    std::vector<qsizetype> m_starts;
};

struct ParsedToml {
    toml::table table;
    std::optional<QString> error;
};

ParsedToml parseToml(QByteArrayView text) {
    ParsedToml result;
    try {
        result.table = toml::parse(std::string_view(text.data(), size_t(text.size())));
    } catch (const toml::parse_error& failure) {
        result.error = QStringLiteral("the file is not valid TOML (line %1: %2), so it was left unchanged")
                           .arg(failure.source().begin.line)
                           .arg(QString::fromUtf8(failure.description().data(),
                                                  qsizetype(failure.description().size())));
    }
    return result;
}

// The earliest line that holds a table header ("[name]" or "[[name]]"). Tables made by dotted
// keys or written inline start elsewhere than at a "[" and are not headers.
void findFirstTable(const toml::node& node, const LineIndex& index, QByteArrayView text, bool isRoot,
                    qsizetype& first) {
    if (const toml::table* table = node.as_table()) {
        if (!isRoot && !table->is_inline()) {
            const qsizetype at = index.offset(table->source().begin);
            if (at >= 0 && at < text.size() && text[at] == '[') {
                const qsizetype line = index.lineStart(table->source().begin.line);
                if (first < 0 || line < first)
                    first = line;
            }
        }
        for (const auto& [name, child] : *table)
            findFirstTable(child, index, text, false, first);
    } else if (const toml::array* array = node.as_array()) {
        for (const toml::node& element : *array)
            findFirstTable(element, index, text, false, first);
    }
}

// The string as it is, a leading U+FEFF included (fromUtf8 would take it for a byte order mark).
QString exactText(const std::string& utf8) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

bool isBlankByte(char c) {
    return c == ' ' || c == '\t';
}

TomlKeyRange locate(const QString& key, QByteArrayView text, const toml::table& table) {
    TomlKeyRange range;
    const LineIndex index(text);
    findFirstTable(table, index, text, true, range.firstTable);

    const std::string name = key.toStdString();
    const auto found = table.find(name);
    if (found == table.end())
        return range;
    const toml::array* array = found->second.as_array();
    if (!array) {
        range.error = notAPlainList(key);
        return range;
    }
    QStringList items;
    for (const toml::node& item : *array) {
        const auto* string = item.as_string();
        if (!string) {
            range.error = notAPlainList(key);
            return range;
        }
        items.append(exactText(string->get()));
    }

    // The assignment runs from its key to the end of its value; only blanks stand before the key.
    const qsizetype lineStart = index.lineStart(found->first.source().begin.line);
    const qsizetype keyStart = index.offset(found->first.source().begin);
    const qsizetype valueStart = index.offset(array->source().begin);
    const qsizetype valueEnd = index.offset(array->source().end);
    const bool located = lineStart >= 0 && keyStart >= lineStart && valueStart > keyStart &&
                         valueEnd > valueStart && valueEnd <= text.size() && text[valueStart] == '[' &&
                         text[valueEnd - 1] == ']' &&
                         std::all_of(text.begin() + lineStart, text.begin() + keyStart, isBlankByte);
    if (!located) {
        range.error =
            QStringLiteral("its %1 setting could not be located, so it was left unchanged").arg(key);
        return range;
    }
    range.items = items;
    range.begin = lineStart;
    range.valueEnd = valueEnd;
    return range;
}

struct KeyReading {
    toml::table table;
    TomlKeyRange range; // with the parse error, if any
};

KeyReading readKey(const QString& key, QByteArrayView text) {
    KeyReading reading;
    ParsedToml parsed = parseToml(text);
    if (parsed.error) {
        reading.range.error = parsed.error;
        return reading;
    }
    reading.range = locate(key, text, parsed.table);
    reading.table = std::move(parsed.table);
    return reading;
}

// The line break the text uses (that of its first line), or a line feed.
QByteArray lineBreakOf(QByteArrayView text) {
    const qsizetype newline = text.indexOf('\n');
    return newline > 0 && text[newline - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

bool isBlankLine(QByteArrayView line) {
    return line.trimmed().isEmpty();
}

// The start of the line that ends just before `lineStart`, or -1 when `lineStart` is the first.
qsizetype previousLineStart(QByteArrayView text, qsizetype lineStart, qsizetype textStart) {
    if (lineStart <= textStart)
        return -1;
    const qsizetype newline = lineStart - 1 >= 1 ? text.lastIndexOf('\n', lineStart - 2) : -1;
    return newline >= textStart ? newline + 1 : textStart;
}

// The end of the line starting at `lineStart`, its line break included.
qsizetype lineEnd(QByteArrayView text, qsizetype from) {
    const qsizetype newline = text.indexOf('\n', from);
    return newline < 0 ? text.size() : newline + 1;
}

// The assignment's start moved up over a marker comment line directly above it.
qsizetype startWithMarker(QByteArrayView text, qsizetype begin, QByteArrayView markerComment) {
    const qsizetype textStart = text.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
    const qsizetype above = previousLineStart(text, begin, textStart);
    if (above >= 0 && text.sliced(above, begin - above).trimmed() == markerComment)
        return above;
    return begin;
}

// The edit, when it parses and holds exactly `items` under the key (none: no key) and every
// other value of `before`.
TomlEdit checked(const QString& key, const std::optional<QStringList>& items, const toml::table& before,
                 QByteArray text) {
    KeyReading after = readKey(key, text);
    after.table.erase(key.toStdString());
    toml::table expectedRest = before;
    expectedRest.erase(key.toStdString());
    if (after.range.error || after.range.items != items || after.table != expectedRest)
        return {{},
                QStringLiteral("the edited file would not read back as intended, so it was left unchanged")};
    return {std::move(text), std::nullopt};
}

} // namespace

TomlKeyRange findTomlKeyRange(const QString& key, QByteArrayView text) {
    return readKey(key, text).range;
}

std::optional<QStringList> parseTomlStringArray(const QString& key, QByteArrayView text) {
    return findTomlKeyRange(key, text).items;
}

QByteArray formatTomlStringArray(const QStringList& items) {
    QByteArrayList quoted;
    quoted.reserve(items.size());
    for (const QString& item : items) {
        QByteArray escaped;
        const QByteArray bytes = item.toUtf8();
        escaped.reserve(bytes.size() + 2);
        for (const char c : bytes) {
            switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '"':
                escaped += "\\\"";
                break;
            case '\b':
                escaped += "\\b";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\f':
                escaped += "\\f";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                // Other control characters are not allowed raw inside a basic string.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                    escaped += QByteArray("\\u00") +
                               QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
                else
                    escaped += c;
            }
        }
        quoted.append('"' + escaped + '"');
    }
    return '[' + quoted.join(", ") + ']';
}

TomlEdit renderTomlKey(const QString& key, const QStringList& items,
                       const std::optional<QByteArray>& markerComment, QByteArrayView text) {
    const KeyReading reading = readKey(key, text);
    const TomlKeyRange& range = reading.range;
    if (range.error)
        return {{}, range.error};

    const QByteArray lineBreak = lineBreakOf(text);
    QByteArray block;
    if (markerComment)
        block += *markerComment + lineBreak;
    block += key.toUtf8() + " = " + formatTomlStringArray(items);

    QByteArray result;
    if (range.items) {
        // What follows the value on its line (a comment, the line break) stays.
        const qsizetype begin = startWithMarker(text, range.begin, kCodexMarkerComment);
        result = text.first(begin).toByteArray() + block + text.sliced(range.valueEnd).toByteArray();
    } else if (range.firstTable >= 0) {
        result = text.first(range.firstTable).toByteArray() + block + lineBreak + lineBreak +
                 text.sliced(range.firstTable).toByteArray();
    } else {
        result = text.toByteArray();
        if (!text.isEmpty())
            result += lineBreak;
        result += block;
    }
    return checked(key, items, reading.table, std::move(result));
}

TomlEdit restoreTomlKey(const QString& key, QByteArrayView markerComment, QByteArrayView assignment,
                        QByteArrayView text) {
    const KeyReading reading = readKey(key, text);
    const TomlKeyRange& range = reading.range;
    if (range.error)
        return {{}, range.error};
    const KeyReading saved = readKey(key, assignment);
    if (saved.range.error || !saved.range.items || saved.table.size() != 1)
        return {{}, QStringLiteral("the saved command could not be read")};
    if (!range.items)
        return {{}, QStringLiteral("the file holds no command to replace")};
    const qsizetype begin = startWithMarker(text, range.begin, markerComment);
    QByteArray result = text.first(begin).toByteArray() + assignment.toByteArray() +
                        text.sliced(range.valueEnd).toByteArray();
    return checked(key, saved.range.items, reading.table, std::move(result));
}

TomlEdit removeTomlKey(const QString& key, QByteArrayView markerComment, QByteArrayView text) {
    const KeyReading reading = readKey(key, text);
    const TomlKeyRange& range = reading.range;
    if (range.error)
        return {{}, range.error};
    if (!range.items)
        return {text.toByteArray(), std::nullopt};

    const qsizetype textStart = text.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
    qsizetype begin = startWithMarker(text, range.begin, markerComment);
    const qsizetype end = lineEnd(text, range.valueEnd);
    const bool lastLine = end == text.size() && !text.endsWith('\n');
    if (lastLine && begin > textStart) {
        // The line break before the assignment ended the line before it: it goes too, so the
        // file ends as it did before the assignment was appended.
        --begin;
        if (begin > textStart && text[begin - 1] == '\r')
            --begin;
    }
    QByteArray result = text.first(begin).toByteArray() + text.sliced(end).toByteArray();

    if (!lastLine && begin < result.size()) {
        const qsizetype nextEnd = lineEnd(result, begin);
        if (isBlankLine(QByteArrayView(result).sliced(begin, nextEnd - begin))) {
            const qsizetype above = previousLineStart(result, begin, textStart);
            const bool blankAbove =
                above >= 0 && isBlankLine(QByteArrayView(result).sliced(above, begin - above));
            const QByteArrayView below =
                QByteArrayView(result).sliced(nextEnd, lineEnd(result, nextEnd) - nextEnd);
            const bool headerBelow = below.trimmed().startsWith('[');
            // Two empty lines meeting where the assignment was become one; the empty line an
            // insertion before the first table added goes with it.
            if ((blankAbove && begin > textStart) || headerBelow)
                result.remove(begin, nextEnd - begin);
        }
    }
    return checked(key, std::nullopt, reading.table, std::move(result));
}

TomlEdit removeTomlMarker(const QString& key, QByteArrayView markerComment, QByteArrayView text) {
    const KeyReading reading = readKey(key, text);
    const TomlKeyRange& range = reading.range;
    if (range.error)
        return {{}, range.error};
    if (!range.items)
        return {text.toByteArray(), std::nullopt};
    const qsizetype begin = startWithMarker(text, range.begin, markerComment);
    if (begin == range.begin)
        return {text.toByteArray(), std::nullopt};
    QByteArray result = text.first(begin).toByteArray() + text.sliced(range.begin).toByteArray();
    return checked(key, range.items, reading.table, std::move(result));
}

} // namespace quorvel
