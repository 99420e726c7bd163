#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QVarLengthArray>

namespace quorvel {

// A quick, strict reader of one JSON object given as one line of an agent's file, for the hot
// readers (the Claude history, the hook events file). It reads the top-level keys and their
// values without building a document; nested values are checked and skipped.
//
// It only ever says "this is exactly what a full JSON parser would read" or "not sure": any
// line it does not fully understand (escaped keys, duplicate keys, raw control characters,
// very deep nesting, ...) makes read() return false, and the caller then uses the full parser.
class JsonLine {
public:
    enum class Kind { absent, null, boolean, integer, number, string, object, array };

    struct Value {
        Kind kind = Kind::absent;
        QByteArrayView raw;   // the string's contents between its quotes, or the token
        bool escaped = false; // the string holds escapes
        qint64 integer = 0;
    };

    // False when the line is not one the quick reader decides for sure.
    bool read(QByteArrayView line);

    Value value(QLatin1StringView key) const;
    // The text of a string value.
    static QString text(const Value& value);
    // True when `value` is a string whose text is `word`.
    static bool isText(const Value& value, QLatin1StringView word);
    // The elements of an array value read() gave, in order.
    static QVarLengthArray<Value, 8> elements(const Value& array);

private:
    struct Field {
        QByteArrayView key;
        Value value;
    };
    QVarLengthArray<Field, 12> m_fields;
};

} // namespace quorvel
