#pragma once

#include "github/NetworkAccess.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <optional>

namespace quorvel {

// Conventions shared by every REST request of the GitHub client.
namespace rest {

inline constexpr char kMediaType[] = "application/vnd.github+json";
inline constexpr char kApiVersion[] = "2022-11-28";

// An owner or repository name GitHub could have: letters, digits, ".", "-", "_", not "." or "..".
bool isValidRepositoryComponent(const QString& text);

// One path segment: ASCII letters, digits and ! $ & ' ( ) * + , - . : = @ _ ~ stay, every other
// byte of the UTF-8 form (the "/" included) becomes %XX. A segment of only dots is encoded whole,
// so it can never climb the path.
QString encodedPathSegment(const QString& text);

// A git reference in a path: its "/" separators stay, each part is encoded like a segment.
// None for an empty reference or one with an empty, "." or ".." part.
std::optional<QString> encodedRefPath(const QString& ref);

// base + "/repos/" + owner + "/" + repo + `encodedSuffix`. Throws InvalidAddressError (nothing is
// sent) for names that are not valid repository names.
QUrl repositoryUrl(const QUrl& apiBase, const QString& owner, const QString& repo,
                   const QString& encodedSuffix);

// A request with "Authorization", "Accept", "X-GitHub-Api-Version" and, for a body,
// "Content-Type: application/json".
QNetworkRequest request(const QUrl& url, const QString& token, bool hasJsonBody);

// The value of "X-RateLimit-Remaining": an optional sign and decimal digits fitting 64 bits,
// else none.
std::optional<qint64> parseRateLimitValue(const QByteArray& value);

// GitHub's error message in a failed reply's body: the "message" of the first "errors" object, else
// the top-level "message"; none when there is neither or the body is not a JSON object.
std::optional<QString> apiErrorMessage(const QByteArray& body);

// True for a JSON array whose every element is an object.
bool isArrayOfObjects(const QJsonValue& value);

// Parses a reply body as JSON; a parse failure throws DecodingError.
QJsonDocument parseJson(const QByteArray& body);

// A compact JSON body.
QByteArray jsonBody(const QJsonObject& object);

} // namespace rest
} // namespace quorvel
