#include "views/common/StatusBadge.h"

#include "views/common/Palette.h"

#include <QPainter>

namespace quorvel {

StatusBadge::StatusBadge(SessionState state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Session state"));
    setAccessibleDescription(rawValue(state));
}

void StatusBadge::setState(SessionState state) {
    if (state == m_state)
        return;
    m_state = state;
    setAccessibleDescription(rawValue(state));
    update();
}

QColor StatusBadge::color(SessionState state, const QPalette& palette) {
    switch (state) {
    case SessionState::running:
        return palette::color(ColorName::green, palette);
    case SessionState::idle:
    case SessionState::waitingForInput:
        return palette::color(ColorName::orange, palette);
    case SessionState::stale:
        return palette::color(ColorName::red, palette);
    case SessionState::completed:
        return palette::color(ColorName::secondary, palette);
    }
    return palette::color(ColorName::secondary, palette);
}

void StatusBadge::paint(QPainter* painter, const QRectF& rect, SessionState state, const QPalette& palette) {
    const QRectF circle(rect.center().x() - kDiameter / 2.0, rect.center().y() - kDiameter / 2.0, kDiameter,
                        kDiameter);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color(state, palette));
    painter->drawEllipse(circle);
    painter->restore();
}

QSize StatusBadge::sizeHint() const {
    return {kDiameter, kDiameter};
}

void StatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(&painter, rect(), m_state, palette());
}

} // namespace quorvel
