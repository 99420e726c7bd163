#include "views/common/SessionRail.h"

#include "views/common/Palette.h"

#include <QPainter>

namespace quorvel {

SessionRail::SessionRail(SessionState state, QWidget* parent)
    : QWidget(parent)
    , m_state(state) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setAccessibleName(QStringLiteral("Session state"));
    setAccessibleDescription(rawValue(state));
}

void SessionRail::setState(SessionState state) {
    if (state == m_state)
        return;
    m_state = state;
    setAccessibleDescription(rawValue(state));
    update();
}

QColor SessionRail::color(SessionState state, const QPalette& palette) {
    switch (state) {
    case SessionState::running:
        return palette::color(ColorName::green, palette);
    case SessionState::idle:
    case SessionState::waitingForInput:
        return palette::withOpacity(palette::color(ColorName::orange, palette), 0.8);
    case SessionState::stale:
        return palette::withOpacity(palette::color(ColorName::red, palette), 0.3);
    case SessionState::completed:
        return palette::withOpacity(palette::color(ColorName::secondary, palette), 0.5);
    }
    return palette::color(ColorName::secondary, palette);
}

void SessionRail::paint(QPainter* painter, const QRectF& rect, SessionState state, const QPalette& palette) {
    const QRectF rail(rect.center().x() - kWidth / 2.0, rect.top(), kWidth, rect.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color(state, palette));
    painter->drawRoundedRect(rail, kWidth / 2.0, kWidth / 2.0);
    painter->restore();
}

QSize SessionRail::sizeHint() const {
    return {kWidth, 20};
}

void SessionRail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(&painter, rect(), m_state, palette());
}

} // namespace quorvel
