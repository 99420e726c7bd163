#include "views/common/PulsingDot.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace quorvel {

namespace {

struct MotionSetting {
    std::optional<bool> forced;
    bool reduce = false;
    bool asked = false;
};

MotionSetting& motion() {
    static MotionSetting setting;
    return setting;
}

// Asks the settings portal once, without waiting for the answer.
void askPortal() {
    MotionSetting& setting = motion();
    if (setting.asked)
        return;
    setting.asked = true;
    if (qgetenv("QUORVEL_REDUCE_MOTION") == "1") {
        setting.reduce = true;
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<QDBusVariant> reply = *w;
        if (!reply.isError()) {
            QVariant value = reply.value().variant();
            // The portal wraps the value in one more variant.
            if (value.canConvert<QDBusVariant>())
                value = value.value<QDBusVariant>().variant();
            if (value.typeId() == QMetaType::Bool)
                motion().reduce = !value.toBool();
        }
        w->deleteLater();
    });
}

} // namespace

bool PulsingDot::reduceMotion() {
    if (motion().forced)
        return *motion().forced;
    askPortal();
    return motion().reduce;
}

void PulsingDot::setReduceMotionForTesting(std::optional<bool> value) {
    motion().forced = value;
}

PulsingDot::PulsingDot(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    reduceMotion();
}

void PulsingDot::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void PulsingDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_pulsing = true;
    if (reduceMotion()) {
        m_phase = 1;
        update();
        return;
    }
    if (m_animation)
        return;
    auto* group = new QSequentialAnimationGroup(this);
    for (const auto& [from, to] : {std::pair{0.0, 1.0}, std::pair{1.0, 0.0}}) {
        auto* half = new QVariantAnimation(group);
        half->setStartValue(from);
        half->setEndValue(to);
        half->setDuration(1000);
        half->setEasingCurve(QEasingCurve::InOutQuad);
        connect(half, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_phase = value.toReal();
            update();
        });
        group->addAnimation(half);
    }
    group->setLoopCount(-1);
    group->start(QAbstractAnimation::DeleteWhenStopped);
    m_animation = group;
}

void PulsingDot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_pulsing = false;
    if (m_animation)
        m_animation->stop();
    m_phase = 0;
}

void PulsingDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool still = reduceMotion();
    const qreal scale = still ? 1.0 : 1.0 + 0.3 * m_phase;
    painter.setOpacity(1.0 - 0.3 * m_phase);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    const qreal diameter = 8 * scale;
    const QPointF centre = QRectF(rect()).center();
    painter.drawEllipse(QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter));
}

} // namespace quorvel
