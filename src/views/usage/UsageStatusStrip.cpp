#include "views/usage/UsageStatusStrip.h"

#include "usage/UsageFigures.h"
#include "usage/UsageService.h"
#include "views/common/Palette.h"
#include "views/usage/UsageDetailPanel.h"
#include "views/usage/UsageDisplays.h"
#include "views/usage/UsageTexts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace quorvel {

namespace {

constexpr qreal kCornerRadius = 6;

} // namespace

UsageStatusStrip::UsageStatusStrip(UsageService* usageService, QWidget* parent)
    : QWidget(parent)
    , m_service(usageService) {
    setObjectName(QStringLiteral("usage-status-strip"));
    setAccessibleName(QStringLiteral("Claude Usage"));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const auto changed = [this] {
        updatePresence();
        updateGeometry();
        update();
    };
    connect(m_service, &UsageService::showUsageChanged, this, changed);
    connect(m_service, &UsageService::usageDataChanged, this, changed);
    connect(m_service, &UsageService::displayStyleChanged, this, changed);
    updatePresence();
}

void UsageStatusStrip::updatePresence() {
    setVisible(m_service->showUsage() && m_service->usageData().has_value());
    updateDescription();
}

void UsageStatusStrip::updateDescription() {
    const auto& data = m_service->usageData();
    if (!data) {
        setAccessibleDescription(QString());
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    setAccessibleDescription(
        QStringLiteral("5h %1, 7d %2")
            .arg(usagePercentText(sessionPercentage(*data, now)), usagePercentText(weeklyPercentage(*data))));
}

QSize UsageStatusStrip::sizeHint() const {
    return QSize(240, usagedisplay::height(m_service->displayStyle()));
}

QSize UsageStatusStrip::minimumSizeHint() const {
    return QSize(120, usagedisplay::height(m_service->displayStyle()));
}

void UsageStatusStrip::activate() {
    UsageDetailPanelManager* manager = UsageDetailPanelManager::shared();
    if (manager->panel() && manager->panel()->isVisible())
        manager->hidePanel();
    else
        manager->showPanel(m_hostWindow);
}

void UsageStatusStrip::paintEvent(QPaintEvent*) {
    const auto& data = m_service->usageData();
    if (!data)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovering) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::withOpacity(palette::color(ColorName::primary, palette()), 0.04));
        painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_service->displayStyle() == UsageDisplayStyle::hero)
        usagedisplay::paintHero(painter, rect(), *data, now, palette());
    else
        usagedisplay::paintHairline(painter, rect(), *data, now, palette());
    updateDescription();
}

void UsageStatusStrip::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_service->refreshUsage();
    UsageDetailPanelManager::shared()->configure(m_service);
    // The host window is known once the strip is laid out in it.
    QTimer::singleShot(0, this, [this] { m_hostWindow = isVisible() ? window() : nullptr; });
}

void UsageStatusStrip::enterEvent(QEnterEvent* event) {
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void UsageStatusStrip::leaveEvent(QEvent* event) {
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void UsageStatusStrip::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        activate();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void UsageStatusStrip::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorvel
