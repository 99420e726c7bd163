#include "views/popover/SessionListModel.h"

#include "model/DisplayText.h"
#include "model/RelativeTime.h"

namespace quorvel {

QString sessionStateText(SessionState state) {
    switch (state) {
    case SessionState::running:
        return QStringLiteral("Running");
    case SessionState::idle:
        return QStringLiteral("Idle");
    case SessionState::waitingForInput:
        return QStringLiteral("Waiting for input");
    case SessionState::stale:
        return QStringLiteral("Stale");
    case SessionState::completed:
        return QStringLiteral("Completed");
    }
    return {};
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SessionRow& r = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return r.title;
    case Qt::AccessibleTextRole:
        return isolatedLine(r.title);
    case Qt::AccessibleDescriptionRole:
        return sessionStateText(r.session.state) + QStringLiteral(", ") +
               relativeTimeString(r.session.lastActive);
    case SessionIdRole:
        return r.session.id;
    default:
        return {};
    }
}

} // namespace quorvel
