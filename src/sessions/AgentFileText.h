#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace quorvel {

// Helpers for the agents' line-oriented files (history, transcripts, summaries, rollouts,
// hook events). Lines end at any character of the newline set U+000A..U+000D, U+0085, U+2028
// and U+2029; empty lines carry nothing. Working on bytes keeps the hot readers from
// converting whole files to UTF-16 first.

bool isValidUtf8(QByteArrayView bytes);

// Calls `line` for every non-empty line of `bytes`, in order; stops early when it returns false.
// Returns the offset just past the last line handled when stopped early, else bytes.size().
qsizetype forEachLine(QByteArrayView bytes, const std::function<bool(QByteArrayView)>& line);
// The same, but empty pieces are handed on too (a CR LF pair gives one between its two bytes).
qsizetype forEachPiece(QByteArrayView bytes, const std::function<bool(QByteArrayView)>& piece);
// Hands `record` the lines of a JSON Lines text: each stretch between line feeds whole, so a raw
// U+2028 inside a string stays in its line. A stretch that is not UTF-8, or that `record` refuses
// (returns false for), is handed on again in pieces split at the other line breaks, for files
// written with those; pieces that are not UTF-8 are passed over. One bad line costs only itself.
void forEachJsonLine(QByteArrayView bytes, const std::function<bool(QByteArrayView)>& record);
// Offset just past the last line break in `bytes`, or 0 when it holds none.
qsizetype endOfLastLine(QByteArrayView bytes);

// Splits already decoded text at the newline set; empty pieces are kept.
QStringList splitAtNewlines(const QString& text);

// Trims spaces (any Unicode space separator) and tabs, but not line breaks.
QString trimSpacesAndTabs(const QString& text);
// Trims white space and line breaks, like the agents' own tools do.
QString trimWhitespaceAndNewlines(const QString& text);

// Text length and prefix counted in user-perceived characters (grapheme clusters).
qsizetype graphemeCount(const QString& text);
QString graphemePrefix(const QString& text, qsizetype count);

} // namespace quorvel
