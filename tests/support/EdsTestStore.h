#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorvel::test {

// How long a test waits for Evolution Data Server to answer or to pass on a change: it starts on
// demand and can be slow on a loaded machine.
inline constexpr int kStoreWaitMs = 20000;

// Evolution Data Server for one test program: seed its files before the bus starts, then read
// and write its store as another program would (libecal's blocking calls, fine in a test).
class EdsTestStore {
public:
    // Whether Evolution Data Server is installed here.
    static bool isInstalled();
    // Writes the built-in calendar "Personal" (system-calendar) as `ics` (a whole VCALENDAR),
    // under the XDG data folder. Call before the bus starts: EDS reads it when it comes up.
    static void seedPersonalCalendar(const QByteArray& ics);

    EdsTestStore();
    ~EdsTestStore();
    EdsTestStore(const EdsTestStore&) = delete;
    EdsTestStore& operator=(const EdsTestStore&) = delete;

    bool isConnected() const;
    // Adds one VEVENT (its text without VCALENDAR) to a calendar; an error text, else empty.
    QString addEvent(const QString& calendarId, const QByteArray& vevent);
    // The enabled task lists with exactly this title.
    QStringList taskListsTitled(const QString& title);
    // Each VTODO of a task list as its property name → values (in order), unescaped.
    QList<QMap<QString, QStringList>> todos(const QString& listId);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorvel::test
