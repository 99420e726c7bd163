#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

namespace quorvel {

// A JSON document read with the byte span of every value, so that a program can change one part
// of a user's file and leave every other byte as it was. Strict: a duplicate key in an object,
// invalid UTF-8, a comment or anything after the value makes the text not understood, since
// readers disagree on what such a file means. A UTF-8 byte order mark before the value is allowed.

struct JsonMember;

struct JsonNode {
    enum class Kind { null, boolean, number, string, array, object };
    Kind kind = Kind::null;
    // The value's bytes: [begin, end) in the text read; unset (0) for values made by a program.
    qsizetype begin = 0;
    qsizetype end = 0;
    // A string's decoded contents (UTF-8); the token of a number, boolean or null as written.
    QByteArray text;
    std::vector<JsonMember> members; // object, in the order written
    std::vector<JsonNode> elements;  // array

    const JsonNode* member(QByteArrayView key) const;
    bool isString() const { return kind == Kind::string; }
    bool isArray() const { return kind == Kind::array; }
    bool isObject() const { return kind == Kind::object; }
    // How many members or elements it has.
    qsizetype itemCount() const;

    static JsonNode string(const QByteArray& text);
};

struct JsonMember {
    QByteArray key;
    qsizetype keyBegin = 0; // the key's opening quote
    JsonNode value;
};

// Same kind, same contents, members in the same order; numbers compare as written. Spans are not
// compared.
bool sameJson(const JsonNode& a, const JsonNode& b);

struct JsonReading {
    std::optional<JsonNode> root;
    QString error; // why the text was not understood, with its line
};

JsonReading readJsonSpans(QByteArrayView text);

// A value written as JSON: `indent` is the indentation of the line it starts on, `unit` one more
// level, `lineBreak` what ends a line; an empty `unit` writes it on one line, with `separator`
// (", " or ",") between items and `colon` after keys.
struct JsonLayout {
    QByteArray unit = "  ";
    QByteArray lineBreak = "\n";
    QByteArray separator = ",";
    QByteArray colon = ": ";
};
QByteArray writeJson(const JsonNode& value, const QByteArray& indent, const JsonLayout& layout);
QByteArray quotedJsonString(QByteArrayView text);

} // namespace quorvel
