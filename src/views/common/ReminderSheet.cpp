#include "views/common/ReminderSheet.h"

#include "views/common/LocaleDates.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/TextStyle.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QLabel* styledLabel(const QString& text, TextStyle style, ColorName color, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    label->setFont(textstyle::font(style));
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, palette::color(color, parent->palette()));
    label->setPalette(colors);
    return label;
}

} // namespace

ReminderSheet::ReminderSheet(const ReminderTarget& target, OnSchedule onSchedule, const QDateTime& firstDate,
                             const QString& firstNote, QWidget* parent)
    : Sheet(parent, QStringLiteral("Set Reminder"))
    , m_target(target)
    , m_onSchedule(std::move(onSchedule))
    , m_date(new QDateTimeEdit(this))
    , m_note(new QLineEdit(this))
    , m_earliestTimer(new QTimer(this)) {
    setMinimumWidth(320);
    addTitle(QStringLiteral("Set Reminder"));

    auto* about = new QVBoxLayout;
    about->setSpacing(4);
    about->addWidget(
        styledLabel(QStringLiteral("Remind me about"), TextStyle::subheadline, ColorName::secondary, this));
    QLabel* title = styledLabel(target.title(), TextStyle::body, ColorName::primary, this);
    title->setWordWrap(true);
    // At most two lines: the rest is cut off.
    title->setMaximumHeight(2 * title->fontMetrics().lineSpacing());
    title->setObjectName(QStringLiteral("reminderTargetTitle"));
    about->addWidget(title);
    QLabel* subtitle = styledLabel(target.subtitle(), TextStyle::caption, ColorName::tertiary, this);
    subtitle->setObjectName(QStringLiteral("reminderTargetSubtitle"));
    about->addWidget(subtitle);
    contentLayout()->addLayout(about);

    m_date->setCalendarPopup(true);
    // The date and the time as the user's locale writes them (12- or 24-hour clock included).
    m_date->setDisplayFormat(localeDateFormat(QLatin1String(dateSkeleton::abbreviatedDateHourMinute)));
    m_date->setAccessibleName(QStringLiteral("When"));
    updateEarliestDate();
    m_date->setDateTime(firstDate.toLocalTime());
    auto* when = new QFormLayout;
    when->setContentsMargins(0, 0, 0, 0);
    when->addRow(plainLabel(QStringLiteral("When"), this), m_date);
    contentLayout()->addLayout(when);

    m_note->setPlaceholderText(QStringLiteral("Add a note\u2026"));
    m_note->setAccessibleName(QStringLiteral("Note"));
    m_note->setFrame(false);
    m_note->setText(firstNote);
    addWidget(m_note);

    // Both buttons sit together at the trailing edge, "Cancel" first; Escape dismisses the sheet
    // as "Cancel" does.
    QPushButton* confirm = addDefaultButton(QStringLiteral("Set Reminder"));
    connect(addButton(QStringLiteral("Cancel")), &QPushButton::clicked, this, &Sheet::dismiss);
    connect(confirm, &QPushButton::clicked, this, &ReminderSheet::schedule);

    m_earliestTimer->setInterval(30000);
    connect(m_earliestTimer, &QTimer::timeout, this, &ReminderSheet::updateEarliestDate);
    m_earliestTimer->start();
}

QDateTime ReminderSheet::reminderDate() const {
    return m_date->dateTime();
}

QString ReminderSheet::note() const {
    return m_note->text();
}

void ReminderSheet::showEvent(QShowEvent* event) {
    updateEarliestDate();
    Sheet::showEvent(event);
}

void ReminderSheet::updateEarliestDate() {
    // Raising the minimum would move a chosen date that has passed: it is handed over as it is.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime chosen = m_date->dateTime();
    m_date->setMinimumDateTime(chosen.isValid() && chosen < now ? chosen : now);
}

void ReminderSheet::schedule() {
    const QDateTime date = m_date->dateTime();
    const QString text = m_note->text();
    const std::optional<QString> note = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    if (m_onSchedule)
        m_onSchedule(date, note);
    dismiss();
}

} // namespace quorvel
