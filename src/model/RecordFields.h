#pragma once

#include "model/JsonCoding.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace quorvel {

// How the points in time of a GitHub reply are written. The record types take the coding from
// their caller; the GitHub client uses iso8601().
struct GitHubDateCoding {
    std::optional<QDateTime> (*decode)(const QJsonValue&) = nullptr;
    QJsonValue (*encode)(const QDateTime&) = nullptr;

    // Internet date-and-time with a zone designator and no fractional seconds, as GitHub sends
    // them ("2024-05-01T09:30:00Z"); any other form fails. Encodes in UTC with "Z".
    static GitHubDateCoding iso8601();
};

// JsonFields with the extra reads of the shared records: objects and arrays that may be absent,
// and GitHub's dates.
class RecordFields : public JsonFields {
public:
    using JsonFields::JsonFields;

    std::optional<QJsonObject> optionalObject(const QString& key);
    std::optional<QJsonArray> optionalArray(const QString& key);
    QDateTime date(const QString& key, const GitHubDateCoding& coding);
    std::optional<QDateTime> optionalDate(const QString& key, const GitHubDateCoding& coding);
};

} // namespace quorvel
