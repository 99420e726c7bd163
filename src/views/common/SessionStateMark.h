#pragma once

#include "model/SessionState.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

namespace quorvel {

// A session's state in words, as menus, filter chips and accessible descriptions name it.
QString sessionStateLabel(SessionState state);

// A session's state as a coloured mark: the rail, a thin vertical bar as tall as its row (green
// running, orange idle and waiting at 80 %, red stale at 30 %, the secondary colour completed at
// 50 %), or the badge, a filled 10 × 10 circle in the same colours at full strength. Rows that
// paint themselves use `paint`; other layouts place the widget (SessionRail, StatusBadge).
class SessionStateMark : public QWidget {
    Q_OBJECT
public:
    enum class Shape { rail, badge };
    static constexpr int kRailWidth = 3;
    static constexpr int kBadgeDiameter = 10;

    SessionStateMark(Shape shape, SessionState state, QWidget* parent = nullptr);

    Shape shape() const { return m_shape; }
    SessionState state() const { return m_state; }
    void setState(SessionState state);

    static QColor color(Shape shape, SessionState state, const QPalette& palette);
    // Draws the mark centred in `rect`; a rail over its full height.
    static void paint(QPainter* painter, const QRectF& rect, Shape shape, SessionState state,
                      const QPalette& palette);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape;
    SessionState m_state;
};

class SessionRail : public SessionStateMark {
public:
    explicit SessionRail(SessionState state, QWidget* parent = nullptr)
        : SessionStateMark(Shape::rail, state, parent) {}
};

class StatusBadge : public SessionStateMark {
public:
    explicit StatusBadge(SessionState state, QWidget* parent = nullptr)
        : SessionStateMark(Shape::badge, state, parent) {}
};

} // namespace quorvel
