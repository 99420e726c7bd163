#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>

namespace quorvel {

// A value between 0 (off) and 1 (on) that eases to where it is set over a short time, calling
// `onStep` at every frame so its owner can repaint. It jumps when transitions are off (less motion
// wished, pictures of the screens) or when asked to.
class Fade : public QObject {
    Q_OBJECT
public:
    Fade(int durationMs, QEasingCurve curve, std::function<void(qreal value)> onStep, QObject* parent);

    qreal value() const { return m_value; }
    bool target() const { return m_target; }
    bool isRunning() const { return m_animation != nullptr; }
    void setOn(bool on);
    void jumpTo(bool on);

signals:
    void finished();

private:
    int m_duration;
    QEasingCurve m_curve;
    std::function<void(qreal)> m_onStep;
    qreal m_value = 0;
    bool m_target = false;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace quorvel
