#pragma once

#include "model/SessionState.h"

#include <QColor>
#include <QWidget>

class QPainter;

namespace quorvel {

// A session's state as a filled 10 × 10 circle: green running, orange idle and waiting, red
// stale, the secondary colour completed. Rows that paint themselves use `paint`.
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDiameter = 10;

    explicit StatusBadge(SessionState state, QWidget* parent = nullptr);

    SessionState state() const { return m_state; }
    void setState(SessionState state);

    static QColor color(SessionState state, const QPalette& palette);
    // Draws the circle centred in `rect`.
    static void paint(QPainter* painter, const QRectF& rect, SessionState state, const QPalette& palette);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SessionState m_state;
};

} // namespace quorvel
