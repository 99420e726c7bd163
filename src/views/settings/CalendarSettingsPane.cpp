#include "views/settings/CalendarSettingsPane.h"

#include "app/MenuBarViewModel.h"
#include "calendar/CalendarService.h"
#include "calendar/RemindersService.h"
#include "model/ColorHex.h"
#include "system/Preferences.h"
#include "system/StartTask.h"
#include "views/calendar/CalendarPermissionView.h"
#include "views/common/Symbols.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QIcon dot(const QColor& color) {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 20, 20));
    return QIcon(pixmap);
}

} // namespace

CalendarSettingsPane::CalendarSettingsPane(MenuBarViewModel* coordinator, QWidget* parent)
    : SettingsForm(QStringLiteral("Calendar"), parent)
    , m_coordinator(coordinator)
    , m_service(coordinator->calendarService()) {
    Preferences* preferences = coordinator->preferences();
    const QString stored =
        preferences->string(QLatin1String(kReminderColorKey), QString::fromLatin1(kDefaultReminderColor));
    m_reminderColor = colorFromHex(stored).value_or(palette::color(ColorName::orange));

    m_access = addSection(QStringLiteral("Access"));
    m_calendars = addSection(QStringLiteral("Calendars"));
    m_reminders = addSection(QStringLiteral("Reminders"));
    m_appearance = addSection(QStringLiteral("Reminder Appearance"));
    finish();

    m_sync = new QCheckBox(QStringLiteral("Sync to Reminders"));
    m_sync->setAccessibleName(m_sync->text());
    m_sync->setChecked(preferences->boolean(QString::fromLatin1(kSyncRemindersKey), false));
    m_reminders->addWidget(m_sync);
    m_syncHint = m_reminders->addCaption(
        QStringLiteral(
            "Quorvel cannot reach its task list: Evolution Data Server is not running on this computer."),
        ColorName::red);
    m_syncHint->setObjectName(QStringLiteral("syncHint"));
    m_reminders->addCaption(
        QStringLiteral("When enabled, reminders sync to a “Quorvel” task list and appear in the "
                       "calendar pane."),
        ColorName::secondary);
    connect(m_sync, &QCheckBox::toggled, this, &CalendarSettingsPane::syncToggled);

    m_swatch = new QToolButton;
    m_swatch->setAccessibleName(QStringLiteral("Accent color"));
    m_swatch->setFixedSize(44, 24);
    m_appearance->addRow(QStringLiteral("Accent color"), m_swatch);
    connect(m_swatch, &QToolButton::clicked, this, &CalendarSettingsPane::chooseColor);
    updateSwatch();

    connect(m_service, &CalendarService::isAuthorizedChanged, this, &CalendarSettingsPane::updateAccess);
    connect(m_service, &CalendarService::isDeniedChanged, this, &CalendarSettingsPane::updateAccess);
    connect(m_service, &CalendarService::availableCalendarsChanged, this,
            &CalendarSettingsPane::rebuildCalendars);
    connect(m_service, &CalendarService::enabledCalendarIDsChanged, this,
            &CalendarSettingsPane::updateCalendarChecks);
    connect(m_coordinator->reminders(), &ReminderScheduler::remindersServiceChanged, this,
            &CalendarSettingsPane::updateReminders);
    updateAccess();
    rebuildCalendars();
    updateReminders();
}

void CalendarSettingsPane::updateAccess() {
    m_access->clearRows();
    auto* line = m_access->addLine();
    line->addWidget(new QLabel(QStringLiteral("Calendar access")));
    line->addStretch(1);
    QWidget* status = nullptr;
    if (m_service->isAuthorized())
        status = symbolLabel(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Granted"),
                             ColorName::green, TextStyle::callout);
    else if (m_service->isDenied())
        status = symbolLabel(QStringLiteral("xmark.circle.fill"), QStringLiteral("Denied"), ColorName::red,
                             TextStyle::callout);
    else
        status = styledLabel(QStringLiteral("Not determined"), TextStyle::callout, ColorName::secondary);
    status->setObjectName(QStringLiteral("calendarAccessStatus"));
    line->addWidget(status);
    QPushButton* button = nullptr;
    if (m_service->isDenied()) {
        button =
            new QPushButton(symbols::icon(QStringLiteral("gear")), QStringLiteral("Open System Settings"));
        connect(button, &QPushButton::clicked, this, [this] { openCalendarSettings(m_service, this); });
    } else if (!m_service->isAuthorized()) {
        button = new QPushButton(symbols::icon(QStringLiteral("calendar.badge.plus")),
                                 QStringLiteral("Request Access"));
        connect(button, &QPushButton::clicked, this, [this] {
            startTask(this, "ask for calendar access",
                      runRequestAccess(QPointer<CalendarService>(m_service)));
        });
    }
    if (button) {
        button->setAccessibleName(button->text());
        auto* buttonLine = m_access->addLine();
        buttonLine->addWidget(button);
        buttonLine->addStretch(1);
    }
    m_calendars->setVisible(m_service->isAuthorized());
}

QCoro::Task<void> CalendarSettingsPane::runRequestAccess(QPointer<CalendarService> service) {
    if (service)
        co_await service->requestAccess();
}

void CalendarSettingsPane::rebuildCalendars() {
    m_calendars->clearRows();
    m_calendarChecks.clear();
    const QList<CalendarInfo>& calendars = m_service->availableCalendars();
    // "Show All" leads the list while there are calendars.
    if (!calendars.isEmpty()) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("showAllLine"));
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->addStretch(1);
        auto* showAll = new QPushButton(QStringLiteral("Show All"));
        showAll->setAccessibleName(showAll->text());
        showAll->setFlat(true);
        showAll->setFont(textstyle::font(TextStyle::caption));
        lineLayout->addWidget(showAll);
        connect(showAll, &QPushButton::clicked, this, [this] { m_service->setAllCalendarsEnabled(true); });
        m_calendars->addWidget(line);
    }
    if (calendars.isEmpty()) {
        m_calendars->addWidget(
            styledLabel(QStringLiteral("No calendars found."), TextStyle::body, ColorName::secondary));
        return;
    }
    for (const CalendarInfo& calendar : calendars) {
        auto* row = new QWidget;
        auto* column = new QVBoxLayout(row);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(1);
        auto* check = new QCheckBox(calendar.title);
        check->setIcon(dot(calendar.color.value_or(palette::color(ColorName::gray))));
        check->setIconSize({10, 10});
        check->setAccessibleName(calendar.title);
        check->setAccessibleDescription(calendar.accountTitle);
        column->addWidget(check);
        QLabel* account = styledLabel(calendar.accountTitle, TextStyle::caption, ColorName::secondary);
        const int indent = check->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check) +
                           check->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, check) * 2 +
                           check->iconSize().width();
        account->setContentsMargins(indent, 0, 0, 0);
        column->addWidget(account);
        m_calendars->addWidget(row);
        const QString id = calendar.id;
        m_calendarChecks.append({check, id});
        connect(check, &QCheckBox::toggled, this, [this, id] {
            m_service->toggleCalendar(id);
            updateCalendarChecks();
        });
    }
    updateCalendarChecks();
}

void CalendarSettingsPane::updateCalendarChecks() {
    const QSet<QString>& enabled = m_service->enabledCalendarIDs();
    for (const auto& [check, id] : m_calendarChecks) {
        const QSignalBlocker blocker(check);
        check->setChecked(enabled.isEmpty() || enabled.contains(id));
    }
}

void CalendarSettingsPane::updateReminders() {
    RemindersService* writer = m_coordinator->reminders()->remindersService();
    if (writer)
        connect(writer, &RemindersService::isAuthorizedChanged, this, &CalendarSettingsPane::updateReminders,
                Qt::UniqueConnection);
    m_syncHint->setVisible(m_sync->isChecked() && writer && !writer->isAuthorized());
    m_appearance->setVisible(m_sync->isChecked());
}

void CalendarSettingsPane::syncToggled(bool on) {
    updateReminders();
    startTask(this, "turn reminder sync on or off",
              runSync(QPointer<CalendarSettingsPane>(this), QPointer<MenuBarViewModel>(m_coordinator), on,
                      ++m_syncAttempt));
}

QCoro::Task<void> CalendarSettingsPane::runSync(QPointer<CalendarSettingsPane> pane,
                                                QPointer<MenuBarViewModel> coordinator, bool on,
                                                int attempt) {
    if (!coordinator)
        co_return;
    const bool synced = co_await coordinator->reminders()->setReminderSync(on);
    if (!pane || !on || synced || attempt != pane->m_syncAttempt)
        co_return;
    // Refused: the switch goes back off (the setting is stored off already).
    {
        const QSignalBlocker blocker(pane->m_sync);
        pane->m_sync->setChecked(false);
    }
    pane->updateReminders();
}

void CalendarSettingsPane::chooseColor() {
    auto* dialog = new QColorDialog(m_reminderColor, this);
    dialog->setObjectName(QStringLiteral("reminderColorDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    connect(dialog, &QColorDialog::colorSelected, this, &CalendarSettingsPane::setReminderColor);
    dialog->open();
}

void CalendarSettingsPane::setReminderColor(const QColor& color) {
    if (!color.isValid() || color == m_reminderColor)
        return;
    m_reminderColor = color;
    m_coordinator->preferences()->setValue(QLatin1String(kReminderColorKey), hexString(color));
    updateSwatch();
}

void CalendarSettingsPane::updateSwatch() {
    QPixmap pixmap(36, 16);
    pixmap.fill(m_reminderColor);
    m_swatch->setIcon(QIcon(pixmap));
    m_swatch->setIconSize(pixmap.size());
    m_swatch->setAccessibleDescription(hexString(m_reminderColor));
}

} // namespace quorvel
