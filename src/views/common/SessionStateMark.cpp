#include "views/common/SessionStateMark.h"

#include "views/common/Palette.h"

#include <QPainter>

namespace quorvel {

QString sessionStateLabel(SessionState state) {
    switch (state) {
    case SessionState::running:
        return QStringLiteral("Running");
    case SessionState::idle:
        return QStringLiteral("Idle");
    case SessionState::waitingForInput:
        return QStringLiteral("Waiting");
    case SessionState::stale:
        return QStringLiteral("Stale");
    case SessionState::completed:
        return QStringLiteral("Completed");
    }
    return {};
}

SessionStateMark::SessionStateMark(Shape shape, SessionState state, QWidget* parent)
    : QWidget(parent)
    , m_shape(shape)
    , m_state(state) {
    setSizePolicy(QSizePolicy::Fixed, shape == Shape::rail ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Session state"));
    setAccessibleDescription(sessionStateLabel(state));
}

void SessionStateMark::setState(SessionState state) {
    if (state == m_state)
        return;
    m_state = state;
    setAccessibleDescription(sessionStateLabel(state));
    update();
}

QColor SessionStateMark::color(Shape shape, SessionState state, const QPalette& palette) {
    // The rail is a long stripe beside the text: all but the running state are toned down.
    const bool rail = shape == Shape::rail;
    switch (state) {
    case SessionState::running:
        return palette::color(ColorName::green, palette);
    case SessionState::idle:
    case SessionState::waitingForInput:
        return palette::withOpacity(palette::color(ColorName::orange, palette), rail ? 0.8 : 1.0);
    case SessionState::stale:
        return palette::withOpacity(palette::color(ColorName::red, palette), rail ? 0.3 : 1.0);
    case SessionState::completed:
        return palette::withOpacity(palette::color(ColorName::secondary, palette), rail ? 0.5 : 1.0);
    }
    return palette::color(ColorName::secondary, palette);
}

void SessionStateMark::paint(QPainter* painter, const QRectF& rect, Shape shape, SessionState state,
                             const QPalette& palette) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color(shape, state, palette));
    if (shape == Shape::rail) {
        const QRectF rail(rect.center().x() - kRailWidth / 2.0, rect.top(), kRailWidth, rect.height());
        painter->drawRoundedRect(rail, kRailWidth / 2.0, kRailWidth / 2.0);
    } else {
        painter->drawEllipse(QRectF(rect.center().x() - kBadgeDiameter / 2.0,
                                    rect.center().y() - kBadgeDiameter / 2.0, kBadgeDiameter,
                                    kBadgeDiameter));
    }
    painter->restore();
}

QSize SessionStateMark::sizeHint() const {
    return m_shape == Shape::rail ? QSize(kRailWidth, 20) : QSize(kBadgeDiameter, kBadgeDiameter);
}

void SessionStateMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(&painter, rect(), m_shape, m_state, palette());
}

} // namespace quorvel
