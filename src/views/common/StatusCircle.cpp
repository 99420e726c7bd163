#include "views/common/StatusCircle.h"

#include "views/common/FocusRing.h"
#include "views/common/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

StatusCircle::StatusCircle(QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(28, 28);
    m_spinner.setInterval(80);
    connect(&m_spinner, &QTimer::timeout, this, [this] {
        m_spinnerStep = (m_spinnerStep + 1) % 12;
        update();
    });
    updateAccessibility();
}

QString StatusCircle::accessibleNameFor(PlanItemStatus status) {
    return status == PlanItemStatus::achieved ? QStringLiteral("Reopen issue")
                                              : QStringLiteral("Close issue");
}

void StatusCircle::setStatus(PlanItemStatus status) {
    if (status == m_status)
        return;
    m_status = status;
    updateAccessibility();
    update();
}

void StatusCircle::setLoading(bool loading) {
    if (loading == m_loading)
        return;
    m_loading = loading;
    if (loading)
        m_spinner.start();
    else
        m_spinner.stop();
    update();
}

void StatusCircle::setHasAction(bool hasAction) {
    if (hasAction == m_hasAction)
        return;
    m_hasAction = hasAction;
    setFocusPolicy(hasAction ? Qt::TabFocus : Qt::NoFocus);
    setCursor(hasAction ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateAccessibility();
}

bool StatusCircle::hitButton(const QPoint& pos) const {
    return m_hasAction && QAbstractButton::hitButton(pos);
}

void StatusCircle::updateAccessibility() {
    setAccessibleName(accessibleNameFor(m_status));
}

void StatusCircle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(QPointF(5, 5), QSizeF(18, 18));
    if (m_loading) {
        // Twelve spokes, the leading one darkest.
        const QColor ink = palette::color(ColorName::secondary, palette());
        painter.translate(frame.center());
        for (int i = 0; i < 12; ++i) {
            QColor spoke = ink;
            spoke.setAlphaF(0.15 + 0.85 * ((i + 12 - m_spinnerStep) % 12) / 11.0);
            painter.setPen(QPen(spoke, 1.8, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -4), QPointF(0, -7.5));
            painter.rotate(30);
        }
        return;
    }
    switch (m_status) {
    case PlanItemStatus::focused: {
        painter.setPen(QPen(palette::color(ColorName::secondary, palette()), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(frame.adjusted(0.75, 0.75, -0.75, -0.75));
        break;
    }
    case PlanItemStatus::inProgress: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::color(ColorName::blue, palette()));
        painter.drawRoundedRect(frame, 4, 4);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(frame.center() - QPointF(3, 3), QSizeF(6, 6)));
        break;
    }
    case PlanItemStatus::achieved: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::color(ColorName::green, palette()));
        painter.drawRoundedRect(frame, 4, 4);
        QPainterPath check;
        check.moveTo(frame.left() + 5, frame.center().y() + 0.5);
        check.lineTo(frame.left() + 8, frame.bottom() - 5);
        check.lineTo(frame.right() - 4.5, frame.top() + 5.5);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
        break;
    }
    }
    if (hasFocus() && m_hasAction)
        paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), palette(), 6);
}

} // namespace quorvel
