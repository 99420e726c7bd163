#include "views/common/RevealTransitions.h"

#include "views/common/Fade.h"
#include "views/common/Motion.h"

#include <QPainter>
#include <QPointer>

namespace quorvel {

namespace {
const QEasingCurve kEase(QEasingCurve::OutCubic);
}

RevealEffect::RevealEffect(int slide, QObject* parent)
    : QGraphicsEffect(parent)
    , m_slide(slide) {}

void RevealEffect::setProgress(qreal progress) {
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

void RevealEffect::draw(QPainter* painter) {
    if (m_progress >= 1) {
        drawSource(painter);
        return;
    }
    if (m_progress <= 0)
        return;
    QPoint offset;
    const Qt::CoordinateSystem system = sourceIsPixmap() ? Qt::LogicalCoordinates : Qt::DeviceCoordinates;
    const QPixmap pixmap = sourcePixmap(system, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    if (system == Qt::DeviceCoordinates)
        painter->setWorldTransform(QTransform());
    const QSizeF size = pixmap.deviceIndependentSize();
    painter->setClipRect(QRectF(offset, size));
    painter->setOpacity(painter->opacity() * m_progress);
    painter->drawPixmap(QPointF(offset) + QPointF(0, -(1 - m_progress) * m_slide), pixmap);
    painter->restore();
}

void RevealEffect::reveal(QWidget* widget, int durationMs, int slide) {
    if (!widget || !motion::transitionsEnabled())
        return;
    auto* effect = new RevealEffect(slide);
    widget->setGraphicsEffect(effect); // the widget owns the effect, the effect its fade
    auto* fade = new Fade(
        durationMs, kEase, [effect](qreal value) { effect->setProgress(value); }, effect);
    QPointer<QWidget> owner(widget);
    QObject::connect(fade, &Fade::finished, widget, [owner, effect] {
        if (owner && owner->graphicsEffect() == effect)
            owner->setGraphicsEffect(nullptr);
    });
    fade->setOn(true);
}

CollapsingSnapshot* CollapsingSnapshot::of(QWidget* closing, int durationMs, QWidget* parent) {
    if (!closing || !closing->isVisible() || closing->height() <= 0 || !motion::transitionsEnabled())
        return nullptr;
    return new CollapsingSnapshot(closing->grab(), durationMs, parent);
}

CollapsingSnapshot::CollapsingSnapshot(QPixmap pixmap, int durationMs, QWidget* parent)
    : QWidget(parent)
    , m_pixmap(std::move(pixmap))
    , m_fullHeight(int(m_pixmap.deviceIndependentSize().height())) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(m_fullHeight);
    auto* fade = new Fade(
        durationMs, kEase,
        [this](qreal value) {
            m_progress = value;
            setFixedHeight(int(std::round(value * m_fullHeight)));
            update();
        },
        this);
    fade->jumpTo(true);
    connect(fade, &Fade::finished, this, [this, fade] {
        if (!fade->target())
            deleteLater();
    });
    fade->setOn(false);
}

void CollapsingSnapshot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(m_progress);
    painter.drawPixmap(QPointF(0, height() - m_fullHeight), m_pixmap);
}

} // namespace quorvel
