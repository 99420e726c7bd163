#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace quorvel {

// Keeps the branch the board shows for its working copy current. The branch checked out there is
// read when the board turns to another working copy and whenever git's folder for it changes (a
// checkout in the terminal, starting work on an issue), and handed at once to `record` (with the
// working copy and its project's folder), so the branch picker and the project's links never
// wait for the next periodic pass. One read at a time; one asked for meanwhile follows it. Main
// thread only.
class WorkingCopyBranch : public QObject {
    Q_OBJECT
public:
    using Record =
        std::function<void(const QString& workingCopy, const QString& projectPath, const QString& branch)>;

    explicit WorkingCopyBranch(Record record, QObject* parent = nullptr);

    // The working copy on screen and the folder of its project; none when nothing is shown.
    // A different working copy is read at once.
    void follow(const std::optional<QString>& workingCopy, const QString& projectPath);
    // Reads the branch of the working copy followed now.
    void refresh();

signals:
    // One read finished (recorded or not).
    void readFinished();

private:
    static QCoro::Task<void> read(QPointer<WorkingCopyBranch> self);

    Record m_record;
    std::optional<QString> m_workingCopy;
    QString m_projectPath;
    bool m_reading = false;
    bool m_readAgain = false;
};

} // namespace quorvel
