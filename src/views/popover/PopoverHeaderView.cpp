#include "views/popover/PopoverHeaderView.h"

#include "app/MenuBarViewModel.h"
#include "model/SessionRecency.h"
#include "sessions/SessionMonitor.h"
#include "views/common/TextStyle.h"
#include "views/popover/PopoverLogic.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quorvel {

ProviderBadge::ProviderBadge(QWidget* parent)
    : QAbstractButton(parent) {
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    setProvider(Provider::claude);
}

void ProviderBadge::setProvider(Provider provider) {
    m_provider = provider;
    const popover::ProviderBadgeLook look = popover::providerBadgeLook(provider);
    setAccessibleName(look.accessibleName);
    setAccessibleDescription(look.accessibleHint);
    setToolTip(look.toolTip);
    update();
}

void ProviderBadge::paintEvent(QPaintEvent*) {
    const popover::ProviderBadgeLook look = popover::providerBadgeLook(m_provider);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QColor fill = look.tint;
    fill.setAlphaF(0.15f);
    QColor stroke = look.tint;
    stroke.setAlphaF(0.4f);
    painter.setBrush(fill);
    painter.setPen(QPen(stroke, 1.5));
    painter.drawEllipse(circle);
    painter.setPen(look.tint);
    painter.setFont(textstyle::font(TextStyle::caption2, QFont::Bold));
    painter.drawText(rect(), Qt::AlignCenter, look.text);
}

PopoverHeaderView::PopoverHeaderView(MenuBarViewModel* coordinator, QWidget* parent)
    : QWidget(parent)
    , m_coordinator(coordinator)
    , m_badge(new ProviderBadge(this))
    , m_count(new QLabel(this))
    , m_recency(new QComboBox(this))
    , m_usagePlace(new QWidget(this))
    , m_usageLayout(new QVBoxLayout(m_usagePlace)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_badge);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(textstyle::font(TextStyle::title3, QFont::Bold));
    m_count->setObjectName(QStringLiteral("popover-session-count"));
    row->addWidget(m_count);
    row->addStretch(1);
    m_recency->setAccessibleName(QStringLiteral("Session period"));
    for (SessionRecency recency : allCases<SessionRecency>())
        m_recency->addItem(rawValue(recency), QVariant::fromValue(int(recency)));
    m_recency->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_recency->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_recency);
    layout->addLayout(row);
    m_usageLayout->setContentsMargins(0, 0, 0, 0);
    m_usagePlace->setObjectName(QStringLiteral("usage-strip-place"));
    layout->addWidget(m_usagePlace);

    connect(m_badge, &QAbstractButton::clicked, this, [this] {
        m_coordinator->settings()->setProviderFilter(popover::otherProvider(m_badge->provider()));
    });
    // Every choice counts, also the period already shown: the monitor refreshes for it.
    connect(m_recency, &QComboBox::activated, this, [this](int index) {
        m_coordinator->sessionMonitor()->setRecencyFilter(SessionRecency(m_recency->itemData(index).toInt()));
    });
    connect(m_coordinator->sessionMonitor(), &SessionMonitor::recencyFilterChanged, this,
            &PopoverHeaderView::updateRecency);
    connect(m_coordinator->settings(), &AppSettings::providerModeChanged, this,
            &PopoverHeaderView::updateProvider);
    connect(m_coordinator->settings(), &AppSettings::providerFilterChanged, this,
            &PopoverHeaderView::updateProvider);
    updateProvider();
    updateRecency();
    setCount(0);
}

void PopoverHeaderView::setUsageStrip(QWidget* strip) {
    while (QLayoutItem* item = m_usageLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (strip)
        m_usageLayout->addWidget(strip);
    updateProvider();
}

void PopoverHeaderView::setCount(qsizetype count) {
    m_count->setText(popover::sessionCountText(count));
}

void PopoverHeaderView::updateProvider() {
    const Provider filter = m_coordinator->settings()->providerFilter();
    m_badge->setVisible(m_coordinator->settings()->providerMode() == ProviderMode::both);
    m_badge->setProvider(filter);
    const bool strip = filter == Provider::claude && m_usageLayout->count() > 0;
    const bool wasShown = !m_usagePlace->isHidden();
    m_usagePlace->setVisible(strip);
    if (wasShown && !strip)
        emit usageStripHidden();
}

void PopoverHeaderView::updateRecency() {
    const int index = m_recency->findData(int(m_coordinator->sessionMonitor()->recencyFilter()));
    if (index >= 0)
        m_recency->setCurrentIndex(index);
}

} // namespace quorvel
