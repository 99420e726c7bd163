#pragma once

#include <QColor>
#include <QWidget>

class QAbstractAnimation;

namespace quorvel {

// A small dot that slowly swells (to 1.3 × its size) and fades (to 70 %) and back while it is on
// screen, one second each way; beside a running agent session. When the desktop asks for reduced
// motion it keeps its size and shows at 70 % without moving.
class PulsingDot : public QWidget {
    Q_OBJECT
public:
    explicit PulsingDot(const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool isPulsing() const { return m_pulsing; }
    // The animation's position, 0 (size 1, opacity 1) to 1 (size 1.3, opacity 0.7).
    qreal phase() const { return m_phase; }
    // Whether the pulse is running now.
    bool isAnimating() const;

    QSize sizeHint() const override { return {12, 12}; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    bool m_pulsing = false;
    qreal m_phase = 0;
    QAbstractAnimation* m_animation = nullptr;
};

} // namespace quorvel
