#pragma once

#include "model/SessionState.h"

#include <QColor>
#include <QWidget>

class QPainter;

namespace quorvel {

// The thin vertical bar that shows a session's state by colour: 3 wide, as tall as its row.
// Running is green, idle and waiting orange at 80 %, stale red at 30 %, completed the secondary
// colour at 50 %. Rows that paint themselves use `paint`; other layouts place the widget.
class SessionRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 3;

    explicit SessionRail(SessionState state, QWidget* parent = nullptr);

    SessionState state() const { return m_state; }
    void setState(SessionState state);

    static QColor color(SessionState state, const QPalette& palette);
    // Draws the rail centred horizontally in `rect`, over its full height.
    static void paint(QPainter* painter, const QRectF& rect, SessionState state, const QPalette& palette);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SessionState m_state;
};

} // namespace quorvel
