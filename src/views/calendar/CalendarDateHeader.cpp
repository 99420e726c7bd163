#include "views/calendar/CalendarDateHeader.h"

#include "calendar/CalendarService.h"
#include "views/calendar/CalendarFilterMenu.h"
#include "views/calendar/CalendarViewLogic.h"
#include "views/common/ColorDot.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

CalendarDateHeader::CalendarDateHeader(CalendarService* service, Clock clock, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_clock(std::move(clock))
    , m_date(plainLabel({}, this))
    , m_dot(new ColorDot(ColorName::accent, this))
    , m_next(plainLabel({}, this))
    , m_filter(new CalendarFilterMenu(service, this))
    , m_timer(new QTimer(this)) {
    m_dot->setDiameter(6);
    m_date->setFont(textstyle::font(TextStyle::headline));
    m_date->setObjectName(QStringLiteral("calendarDate"));
    m_date->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_next->setFont(textstyle::font(TextStyle::caption));
    m_next->setObjectName(QStringLiteral("calendarNextEvent"));
    m_next->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette colors = m_next->palette();
    colors.setColor(QPalette::WindowText, palette::color(ColorName::secondary, palette()));
    m_next->setPalette(colors);

    auto* second = new QHBoxLayout;
    second->setSpacing(4);
    second->setContentsMargins(0, 0, 0, 0);
    second->addWidget(m_dot, 0, Qt::AlignVCenter);
    second->addWidget(m_next, 1);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_date);
    texts->addLayout(second);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->addLayout(texts, 1);
    row->addWidget(m_filter, 0, Qt::AlignVCenter);

    m_timer->setInterval(kRedrawIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &CalendarDateHeader::refresh);
    connect(service, &CalendarService::todayEventsChanged, this, &CalendarDateHeader::refresh);
    connect(service, &CalendarService::availableCalendarsChanged, this, &CalendarDateHeader::refresh);
    refresh();
}

QString CalendarDateHeader::secondLine() const {
    return m_next->isVisibleTo(this) ? m_next->text() : QString();
}

void CalendarDateHeader::showEvent(QShowEvent* event) {
    refresh();
    m_timer->start();
    QWidget::showEvent(event);
}

void CalendarDateHeader::hideEvent(QHideEvent* event) {
    m_timer->stop();
    QWidget::hideEvent(event);
}

void CalendarDateHeader::refresh() {
    const QDateTime now = m_clock();
    m_date->setText(dateHeaderText(now.toLocalTime().date()));
    const QList<CalendarEvent> timed = m_service->timedEvents();
    if (const auto next = nextEvent(timed, now)) {
        const QString title = next->title.isEmpty() ? QStringLiteral("Event") : next->title;
        m_next->setText(title + QLatin1Char(' ') + nextEventCountdownText(next->start, now));
        if (next->calendarColor)
            m_dot->setColor(*next->calendarColor);
        else
            m_dot->setColor(ColorName::accent);
        m_dot->setVisible(true);
        m_next->setVisible(true);
    } else if (!timed.isEmpty()) {
        m_next->setText(QStringLiteral("All done for today"));
        m_dot->setVisible(false);
        m_next->setVisible(true);
    } else {
        m_next->clear();
        m_dot->setVisible(false);
        m_next->setVisible(false);
    }
    m_filter->setVisible(m_service->availableCalendars().size() >= 2);
}

} // namespace quorvel
