#include "model/SessionKey.h"

#include <QUuid>

namespace quorvel {

QString sessionKey(Provider provider, const QString& sessionId) {
    return rawValue(provider) + QLatin1Char(':') + sessionId;
}

std::optional<ParsedSessionKey> parseSessionKey(QStringView key) {
    qsizetype start = 0;
    while (start < key.size() && key[start] == QLatin1Char(':'))
        ++start;
    const QStringView rest = key.mid(start);
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const QStringView identifier = rest.mid(colon + 1);
    if (identifier.isEmpty())
        return std::nullopt;
    const auto provider = providerFromRaw(rest.first(colon));
    if (!provider)
        return std::nullopt;
    return ParsedSessionKey{*provider, identifier.toString()};
}

bool sameSessionId(const QString& a, const QString& b) {
    if (a == b)
        return true;
    const QUuid left = QUuid::fromString(a);
    return !left.isNull() && a.size() == 36 && b.size() == 36 && left == QUuid::fromString(b);
}

} // namespace quorvel
