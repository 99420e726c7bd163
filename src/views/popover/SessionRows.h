#pragma once

#include "views/popover/SessionListModel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvel {

class MenuBarViewModel;

// Brings the popover's list up to date with the coordinator. Titles are worked out once per
// session value and kept until the session or what titles are made from changes; icons once per
// project folder. When the same sessions are listed in the same order, only the rows whose
// session changed are made again.
class SessionRows {
public:
    explicit SessionRows(MenuBarViewModel* coordinator);

    // Shows `sessions`, in their order, in `model`.
    void update(SessionListModel& model, const QList<const AgentSession*>& sessions);
    // A project folder's icon, read once until forgotten.
    const QString& icon(const QString& path);
    // Issue titles, links or names changed: titles are worked out again.
    void forgetTitles();
    // Icon settings or choices changed.
    void forgetIcons();

private:
    struct Title {
        AgentSession session;
        QString text;
        bool generated = false;
    };

    SessionRow makeRow(const AgentSession& session);
    bool updateChangedRows(SessionListModel& model, const QList<const AgentSession*>& sessions);

    MenuBarViewModel* m_coordinator;
    QHash<QString, Title> m_titles;
    QHash<QString, QString> m_icons;
    // Whether rows show icons, and the folders the monitor lists (made when first needed).
    bool m_showIcons = false;
    std::optional<QSet<QString>> m_listedPaths;
    // Every row is made again at the next update.
    bool m_remakeAll = true;
};

} // namespace quorvel
