#include "views/common/Fade.h"

#include "views/common/Motion.h"

#include <QVariantAnimation>

namespace quorvel {

Fade::Fade(int durationMs, QEasingCurve curve, std::function<void(qreal)> onStep, QObject* parent)
    : QObject(parent)
    , m_duration(durationMs)
    , m_curve(std::move(curve))
    , m_onStep(std::move(onStep)) {}

void Fade::jumpTo(bool on) {
    if (m_animation)
        m_animation->stop(); // deletes itself
    m_animation = nullptr;
    m_target = on;
    const qreal value = on ? 1 : 0;
    if (value == m_value)
        return;
    m_value = value;
    if (m_onStep)
        m_onStep(m_value);
    emit finished();
}

void Fade::setOn(bool on) {
    if (on == m_target && (m_animation || m_value == (on ? 1 : 0)))
        return;
    if (!motion::transitionsEnabled()) {
        jumpTo(on);
        return;
    }
    if (m_animation)
        m_animation->stop();
    m_animation = nullptr;
    m_target = on;
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_value);
    animation->setEndValue(on ? 1.0 : 0.0);
    // A fade turned back halfway takes only the part of the time it has left to go.
    const qreal distance = std::abs((on ? 1.0 : 0.0) - m_value);
    animation->setDuration(std::max(1, int(m_duration * distance)));
    animation->setEasingCurve(m_curve);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_value = value.toReal();
        if (m_onStep)
            m_onStep(m_value);
    });
    connect(animation, &QVariantAnimation::finished, this, [this] {
        m_animation = nullptr;
        m_value = m_target ? 1 : 0;
        if (m_onStep)
            m_onStep(m_value);
        emit finished();
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace quorvel
