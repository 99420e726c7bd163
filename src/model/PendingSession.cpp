#include "model/PendingSession.h"

#include "model/JsonCoding.h"

#include <QUuid>

namespace quorvel {

QString PendingSession::newLaunchKey() {
    return uuidText(QUuid::createUuid());
}

QString PendingSession::newSessionDisplayName() {
    return QStringLiteral("New Session");
}

QString PendingSession::issueDisplayName(qint64 issueNumber, const QString& issueTitle) {
    return QLatin1Char('#') + QString::number(issueNumber) + QLatin1Char(' ') + issueTitle;
}

} // namespace quorvel
