#include "views/calendar/CalendarSections.h"

#include "calendar/CalendarService.h"
#include "system/Preferences.h"
#include "views/calendar/CalendarEventBlock.h"
#include "views/calendar/CalendarReminderRow.h"
#include "views/calendar/CalendarViewLogic.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/TextStyle.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

namespace {
// The section's layout: its title ("ALL DAY", "REMINDERS") above its rows.
QVBoxLayout* sectionLayout(QWidget* section, const QString& title) {
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(4);
    QLabel* label = plainLabel(title, section);
    label->setFont(textstyle::font(TextStyle::caption2));
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, palette::color(ColorName::secondary, section->palette()));
    label->setPalette(colors);
    label->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(label);
    return layout;
}

// Puts the widgets in the layout after its title, in this order, moving only what moved.
void arrange(QVBoxLayout* layout, const QList<QWidget*>& widgets) {
    for (int i = 0; i < widgets.size(); ++i)
        if (layout->indexOf(widgets[i]) != i + 1) {
            layout->removeWidget(widgets[i]);
            layout->insertWidget(i + 1, widgets[i]);
            widgets[i]->show();
        }
}
} // namespace

CalendarAllDaySection::CalendarAllDaySection(QWidget* parent)
    : QWidget(parent)
    , m_rows(sectionLayout(this, QStringLiteral("ALL DAY"))) {}

void CalendarAllDaySection::setEvents(const QList<CalendarEvent>& events) {
    if (m_events == events)
        return;
    m_events = events;
    QHash<QString, CalendarEventBlock*> kept;
    QList<QWidget*> order;
    for (const CalendarEvent& event : events) {
        CalendarEventBlock* block = m_blocks.take(event.id);
        if (block)
            block->setEvent(event);
        else
            block = new CalendarEventBlock(event, this);
        block->setFixedHeight(block->naturalHeight());
        kept.insert(event.id, block);
        order.append(block);
    }
    qDeleteAll(m_blocks);
    m_blocks = kept;
    arrange(m_rows, order);
}

CalendarRemindersSection::CalendarRemindersSection(CalendarService* service, Preferences* preferences,
                                                   Clock clock, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_preferences(preferences)
    , m_clock(std::move(clock))
    , m_layout(sectionLayout(this, QStringLiteral("REMINDERS"))) {
    connect(service, &CalendarService::todayRemindersChanged, this, &CalendarRemindersSection::refresh);
    if (preferences)
        connect(preferences, &Preferences::valueChanged, this, [this](const QString& key) {
            if (key == QLatin1String(kReminderColorKey))
                refresh();
        });
    refresh();
}

QList<CalendarReminderRow*> CalendarRemindersSection::rows() const {
    QList<CalendarReminderRow*> result;
    for (const Reminder& reminder : m_service->todayReminders())
        if (CalendarReminderRow* row = m_rows.value(reminder.id))
            result.append(row);
    return result;
}

void CalendarRemindersSection::refresh() {
    const QColor tint = reminderTint(m_preferences);
    const QDateTime now = m_clock();
    QHash<QString, CalendarReminderRow*> kept;
    QList<QWidget*> order;
    for (const Reminder& reminder : m_service->todayReminders()) {
        if (kept.contains(reminder.id))
            continue;
        CalendarReminderRow* row = m_rows.take(reminder.id);
        if (row) {
            row->setReminder(reminder);
        } else {
            row = new CalendarReminderRow(reminder, this);
            const QString id = reminder.id;
            QPointer<CalendarService> service = m_service;
            // The row's reminder as shown when the user acts on it.
            connect(row, &CalendarReminderRow::toggleCompletedRequested, this, [service, row] {
                if (service)
                    service->toggleReminderCompleted(row->reminder());
            });
            connect(row, &CalendarReminderRow::deleteRequested, this, [service, row] {
                if (service)
                    service->deleteReminder(row->reminder());
            });
        }
        row->setTint(tint);
        row->setNow(now);
        kept.insert(reminder.id, row);
        order.append(row);
    }
    qDeleteAll(m_rows);
    m_rows = kept;
    arrange(m_layout, order);
}

} // namespace quorvel
