#pragma once

#include "model/Usage.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>

#include <optional>

namespace quorvel {

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

// Figures as read from an answer, and whether the answer named each window's reset time (a
// reset time made up for a missing one must not count as the start of a new period).
struct ParsedUsage {
    UsageData data;
    bool sessionResetSent = false;
    bool weeklyResetSent = false;
};

// The body of the usage request: "five_hour" and "seven_day" objects, each with a numeric
// "utilization" (percent) and an optional ISO 8601 "resets_at" (5 hours / 7 days after `now` when
// it is missing or unreadable). None for any other shape.
std::optional<ParsedUsage> parseUsageResponse(const QByteArray& body, const QDateTime& now);

// The rate-limit headers of the messages request's answer: utilisations as fractions, reset
// times in seconds since 1970; a header that is absent or not wholly a decimal number counts as
// missing (utilisation 0, reset 5 hours / 7 days after `now`). With an error status (400 or
// above) and neither utilisation header the answer says nothing about usage: none, rather than
// figures of 0 %.
std::optional<ParsedUsage> parseRateLimitHeaders(int status, const RawHeaders& headers, const QDateTime& now);

// A whole header value read as a finite decimal number ("0.42", "17", "-3"); none for anything
// else: blanks around it, a unit, "inf", "nan", an exponent-only text.
std::optional<double> strictDecimal(const QByteArray& text);

} // namespace quorvel
