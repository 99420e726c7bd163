#include "views/popover/SessionListModel.h"

#include "model/DisplayText.h"
#include "model/RelativeTime.h"
#include "views/common/SessionStateMark.h"

namespace quorvel {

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
        return sessionStateLabel(r.session.state) + QStringLiteral(", ") +
               relativeTimeString(r.session.lastActive);
    case SessionIdRole:
        return r.session.id;
    default:
        return {};
    }
}

} // namespace quorvel
