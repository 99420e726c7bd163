#pragma once

#include "views/popover/SessionListModel.h"

#include <QHash>
#include <QList>
#include <QString>

namespace quorvel {

class MenuBarViewModel;

// Builds the rows of the popover's list from the coordinator. Titles are worked out once per
// session value and kept until the session or what titles are made from changes; icons once per
// project folder.
class SessionRows {
public:
    explicit SessionRows(MenuBarViewModel* coordinator);

    QList<SessionRow> build();
    // A project folder's icon, read once until forgotten.
    const QString& icon(const QString& path);
    // Issue titles, links or names changed: titles are worked out again.
    void forgetTitles() { m_titles.clear(); }
    // Icon settings or choices changed.
    void forgetIcons() { m_icons.clear(); }

private:
    struct Title {
        AgentSession session;
        QString text;
        bool generated = false;
    };

    MenuBarViewModel* m_coordinator;
    QHash<QString, Title> m_titles;
    QHash<QString, QString> m_icons;
};

} // namespace quorvel
