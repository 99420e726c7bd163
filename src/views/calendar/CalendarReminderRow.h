#pragma once

#include "calendar/CalendarRecords.h"

#include <QColor>
#include <QDateTime>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace quorvel {

// One of today's reminders: a circle that ticks it off, its title, its due time (or that it is
// overdue) and the first line of its notes, on a wash of the reminder colour; its context menu
// deletes it. It only shows the reminder and reports the two actions.
class CalendarReminderRow : public QWidget {
    Q_OBJECT
public:
    CalendarReminderRow(const Reminder& reminder, QWidget* parent = nullptr);

    const Reminder& reminder() const { return m_reminder; }
    // Redraws with new values of the reminder, the tint and the current moment.
    void setReminder(const Reminder& reminder);
    void setTint(const QColor& tint);
    void setNow(const QDateTime& now);

    QToolButton* completionButton() const { return m_completion; }
    QLabel* dueLabel() const { return m_due; }
    QLabel* notesLabel() const { return m_notes; }
    QLabel* titleLabel() const { return m_title; }

    static constexpr auto kDeleteText = "Delete Reminder";
    // The completion button's name, open and completed.
    static constexpr auto kCompleteText = "Mark as Completed";
    static constexpr auto kReopenText = "Mark as Not Completed";

signals:
    void toggleCompletedRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    // How strongly the tint fills the row.
    qreal fillOpacity() const;

    Reminder m_reminder;
    QColor m_tint;
    QDateTime m_now;
    QToolButton* m_completion;
    QLabel* m_title;
    QLabel* m_due;
    QLabel* m_notes;
};

} // namespace quorvel
