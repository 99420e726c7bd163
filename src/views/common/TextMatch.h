#pragma once

#include <QString>

namespace quorvel {

// The one text matcher of the views: trimmed, case- and diacritic-insensitive ("Ångström"
// matches "angstrom"), for filters and searches.
QString foldForMatch(const QString& text);
// The same fold without the trimming, for searches where a blank is part of the query.
QString foldUntrimmed(const QString& text);
// True when `query` is empty after trimming, or its fold occurs in the fold of `text`.
bool matchesQuery(const QString& text, const QString& query);
// For the same query against many texts: fold the query once.
bool containsFolded(const QString& text, const QString& foldedQuery);

} // namespace quorvel
