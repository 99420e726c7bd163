#pragma once

#include "model/AgentSession.h"
#include "views/common/KeyedListModel.h"

#include <QString>

#include <optional>

namespace quorvel {

// One row of the popover's session list, with everything it shows computed beforehand.
struct SessionRow {
    AgentSession session;
    QString title;
    // The title was made from the session itself (no name of the user's or an issue's).
    bool generated = false;
    // The project's icon, when the row shows one.
    std::optional<QString> icon;

    QString key() const { return session.id; }
    bool operator==(const SessionRow&) const = default;
};

// The popover's sessions, keyed by session identifier.
class SessionListModel : public KeyedListModel<SessionRow> {
    Q_OBJECT
public:
    enum Role { SessionIdRole = Qt::UserRole + 1 };

    using KeyedListModel::KeyedListModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

} // namespace quorvel
