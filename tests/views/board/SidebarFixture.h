#pragma once

// A real sidebar in a real board window over a fake HOME: Claude sessions written in the shape
// Claude writes them, found by the coordinator's session monitor.
#include "app/MenuBarViewModel.h"
#include "app/QuorvelBoardViewModel.h"
#include "model/SessionKey.h"
#include "sessions/SessionMonitor.h"
#include "support/AgentHomeBuilder.h"
#include "support/TempHome.h"
#include "system/Preferences.h"
#include "views/board/BoardWindow.h"
#include "views/board/sidebar/SidebarListModel.h"
#include "views/board/sidebar/SidebarListView.h"
#include "views/board/sidebar/SidebarView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QtTest>

#include <memory>

namespace quorvel::test {

struct SidebarSessionSpec {
    QString id;
    QString project; // a folder name under the home's "code" folder
    QString prompt;
    int minutesAgo = 1;
    bool codex = false;
};

class SidebarFixture {
public:
    explicit SidebarFixture(const QList<SidebarSessionSpec>& sessions) {
        AgentHomeBuilder agent(home.path());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const SidebarSessionSpec& s : sessions) {
            const QString folder = projectPath(s.project);
            QDir().mkpath(folder);
            const QDateTime at = now.addSecs(-60 * s.minutesAgo);
            if (s.codex)
                agent.writeRollout(at.toLocalTime().date(),
                                   QStringLiteral("rollout-") + s.id + QStringLiteral(".jsonl"),
                                   {AgentHomeBuilder::sessionMetaLine(s.id, folder, at.toString(Qt::ISODate)),
                                    AgentHomeBuilder::codexUserLine({s.prompt})},
                                   at);
            else
                agent.addPrompt(s.id, folder, s.prompt, at);
        }
        coordinator = std::make_unique<MenuBarViewModel>();
        window = std::make_unique<BoardWindow>(coordinator.get(), [](const QString&) {});
        // The board's own sidebar, in its column.
        sidebar = window->sidebarView();
        window->show();
        refreshAndWait(sessions.size());
    }

    QString projectPath(const QString& name) const { return home.path() + QStringLiteral("/code/") + name; }
    QString key(const QString& id) const { return sessionKey(Provider::claude, id); }
    QString codexKey(const QString& id) const { return sessionKey(Provider::codex, id); }
    QuorvelBoardViewModel* board() const { return window->boardViewModel(); }
    SessionMonitor* monitor() const { return coordinator->sessionMonitor(); }
    SidebarListModel* model() const { return sidebar->listModel(); }
    SidebarListView* list() const { return sidebar->listView(); }

    // Waits until the monitor lists `count` sessions and the list shows them.
    void refreshAndWait(qsizetype count) {
        monitor()->refreshSessions();
        QTRY_VERIFY_WITH_TIMEOUT(sessionCount() == count, 10000);
        sidebar->flushUpdates();
    }

    // Every session the monitor knows: listed, pinned or dismissed, of either agent.
    qsizetype sessionCount() const {
        qsizetype n = monitor()->pinnedSessions().size() + monitor()->dismissedSessions().size();
        for (const Project& p : monitor()->projects())
            n += p.sessions.size();
        return n;
    }

    // The rows whose visible title is `title`, in list order.
    QModelIndexList rowsTitled(const QString& title) const {
        QModelIndexList found;
        for (int s = 0; s < model()->rowCount(); ++s) {
            const QModelIndex section = model()->index(s, 0);
            for (int r = 0; r < model()->rowCount(section); ++r) {
                const QModelIndex row = model()->index(r, 0, section);
                if (row.data(Qt::AccessibleTextRole).toString() == title)
                    found.append(row);
            }
        }
        return found;
    }

    QModelIndex rowTitled(const QString& title, int which = 0) const {
        const QModelIndexList rows = rowsTitled(title);
        return which < rows.size() ? rows.at(which) : QModelIndex();
    }

    // The titles of the sections and their rows as the list shows them: "# SECTION" then rows.
    QStringList shownLines() const {
        QStringList lines;
        for (int s = 0; s < model()->rowCount(); ++s) {
            const QModelIndex section = model()->index(s, 0);
            lines << QStringLiteral("# ") + section.data(Qt::AccessibleTextRole).toString();
            for (int r = 0; r < model()->rowCount(section); ++r)
                lines << model()->index(r, 0, section).data(Qt::AccessibleTextRole).toString();
        }
        return lines;
    }

    void click(const QModelIndex& index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        list()->scrollTo(index);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, list()->visualRect(index).center());
        sidebar->flushUpdates();
    }

    bool isShownSelected(const QModelIndex& index) const {
        return list()->selectionModel()->isSelected(index);
    }

    // Opens the row's context menu as a right click does and gives the menu on screen.
    QMenu* openMenu(const QModelIndex& index) const {
        list()->scrollTo(index);
        const QPoint pos = list()->visualRect(index).center();
        QTest::mouseClick(list()->viewport(), Qt::RightButton, Qt::NoModifier, pos);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list()->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list()->viewport(), &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    static QStringList actionTexts(const QMenu* menu) {
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("---") : action->text());
        return texts;
    }

    static QAction* action(const QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // What the preferences file on disk holds under `key`.
    QJsonValue storedPreference(const QString& key) const {
        coordinator->preferences()->sync();
        QFile file(Preferences::defaultFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value(key);
    }

    TempHome home;
    std::unique_ptr<MenuBarViewModel> coordinator;
    std::unique_ptr<BoardWindow> window;
    SidebarView* sidebar = nullptr;
};

} // namespace quorvel::test
