#pragma once

#include "model/ReminderTarget.h"
#include "views/common/Sheet.h"

#include <QDateTime>

#include <functional>
#include <optional>

class QDateTimeEdit;
class QLineEdit;
class QTimer;

namespace quorvel {

// "Set Reminder": when to be reminded about one session or issue, with an optional note. It only
// collects them: "Set Reminder" hands the chosen date and the note (none when empty, otherwise
// exactly as typed) to the presenter's callback and closes; "Cancel" and Escape only close.
// Scheduling is the presenter's.
class ReminderSheet : public Sheet {
    Q_OBJECT
public:
    using OnSchedule = std::function<void(const QDateTime& date, const std::optional<QString>& note)>;

    ReminderSheet(const ReminderTarget& target, OnSchedule onSchedule, const QDateTime& firstDate,
                  const QString& firstNote = {}, QWidget* parent = nullptr);

    const ReminderTarget& target() const { return m_target; }
    QDateTime reminderDate() const;
    QString note() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void schedule();
    // The picker offers no moment before now.
    void updateEarliestDate();

    ReminderTarget m_target;
    OnSchedule m_onSchedule;
    QDateTimeEdit* m_date;
    QLineEdit* m_note;
    QTimer* m_earliestTimer;
};

} // namespace quorvel
