#include "github/GitHubRest.h"

#include "github/GitHubEndpoints.h"
#include "github/GitHubError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <limits>

namespace quorvel::rest {

bool isValidRepositoryComponent(const QString& text) {
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                        u == '.' || u == '-' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

QString encodedPathSegment(const QString& text) {
    static const QByteArray kept = "!$&'()*+,-.:=@_~";
    const QByteArray utf8 = text.toUtf8();
    const bool onlyDots = !utf8.isEmpty() && utf8.count('.') == utf8.size();
    QByteArray out;
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        const bool alnum = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9');
        if (alnum || (!onlyDots && kept.contains(ch))) {
            out.append(ch);
        } else {
            out.append('%');
            out.append(QByteArray::number(b, 16).rightJustified(2, '0').toUpper());
        }
    }
    return QString::fromLatin1(out);
}

std::optional<QString> encodedRefPath(const QString& ref) {
    const QStringList parts = ref.split(QLatin1Char('/'));
    QStringList encoded;
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return std::nullopt;
        encoded.append(encodedPathSegment(part));
    }
    return encoded.join(QLatin1Char('/'));
}

QUrl repositoryUrl(const QUrl& apiBase, const QString& owner, const QString& repo,
                   const QString& encodedSuffix) {
    if (!isValidRepositoryComponent(owner))
        throw InvalidAddressError(QStringLiteral("\"%1\" is not a valid GitHub owner name.").arg(owner));
    if (!isValidRepositoryComponent(repo))
        throw InvalidAddressError(QStringLiteral("\"%1\" is not a valid GitHub repository name.").arg(repo));
    return joinedUrl(apiBase, QStringLiteral("/repos/") + owner + QLatin1Char('/') + repo + encodedSuffix);
}

QNetworkRequest request(const QUrl& url, const QString& token, bool hasJsonBody) {
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Accept", kMediaType);
    request.setRawHeader("X-GitHub-Api-Version", kApiVersion);
    if (hasJsonBody)
        request.setRawHeader("Content-Type", "application/json");
    // GitHub refuses requests without a User-Agent.
    request.setRawHeader("User-Agent", "Quorvel");
    return request;
}

std::optional<qint64> parseRateLimitValue(const QByteArray& value) {
    qsizetype i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    if (i >= value.size())
        return std::nullopt;
    // Accumulate as a negative number so the most negative value fits.
    qint64 result = 0;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (result < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        result = result * 10 - digit;
    }
    if (!negative) {
        if (result == std::numeric_limits<qint64>::min())
            return std::nullopt;
        result = -result;
    }
    return result;
}

bool isArrayOfObjects(const QJsonValue& value) {
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); });
}

std::optional<QString> apiErrorMessage(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue errors = object.value(QStringLiteral("errors"));
    if (isArrayOfObjects(errors) && !errors.toArray().isEmpty()) {
        const QJsonValue message = errors.toArray().first().toObject().value(QStringLiteral("message"));
        if (message.isString())
            return message.toString();
    }
    const QJsonValue message = object.value(QStringLiteral("message"));
    if (message.isString())
        return message.toString();
    return std::nullopt;
}

QJsonDocument parseJson(const QByteArray& body) {
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(error.errorString());
    return document;
}

QByteArray jsonBody(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace quorvel::rest
