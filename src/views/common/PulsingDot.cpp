#include "views/common/PulsingDot.h"

#include "views/common/Motion.h"

#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace quorvel {

PulsingDot::PulsingDot(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    motion::reduced(); // asks the desktop early, so the answer is in before the first show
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
    if (motion::reduced()) {
        m_phase = 1;
        update();
        return;
    }
    // One animation for the dot's life, started and stopped with it: a dot hidden and shown again
    // before the event loop turns pulses again.
    if (m_animation) {
        if (m_animation->state() != QAbstractAnimation::Running)
            m_animation->start();
        return;
    }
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
    group->start();
    m_animation = group;
}

bool PulsingDot::isAnimating() const {
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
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
    const bool still = motion::reduced();
    const qreal scale = still ? 1.0 : 1.0 + 0.3 * m_phase;
    painter.setOpacity(1.0 - 0.3 * m_phase);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    const qreal diameter = 8 * scale;
    const QPointF centre = QRectF(rect()).center();
    painter.drawEllipse(QRectF(centre.x() - diameter / 2, centre.y() - diameter / 2, diameter, diameter));
}

} // namespace quorvel
