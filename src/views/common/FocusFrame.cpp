#include "views/common/FocusFrame.h"

#include "views/common/Palette.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace quorvel {

FocusFrame::FocusFrame(qreal cornerRadius, QWidget* parent)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
    , m_animation(new QVariantAnimation(this)) {
    setContentsMargins(8, 8, 8, 8);
    m_animation->setDuration(150);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
}

FocusFrame* FocusFrame::around(QWidget* field, int padding, QWidget* parent) {
    auto* frame = new FocusFrame(8, parent ? parent : field->parentWidget());
    frame->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(padding, padding, padding, padding);
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setFrame(false);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(field))
        area->setFrameShape(QFrame::NoFrame);
    // The frame's own ground shows through.
    QPalette colors = field->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(colors);
    layout->addWidget(field);
    frame->watchFocusOf(field);
    return frame;
}

void FocusFrame::watchFocusOf(QWidget* field) {
    field->installEventFilter(this);
    setFocused(field->hasFocus());
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        setFocused(true);
    else if (event->type() == QEvent::FocusOut)
        setFocused(false);
    return QWidget::eventFilter(watched, event);
}

void FocusFrame::setFocused(bool focused) {
    if (focused == m_focused)
        return;
    m_focused = focused;
    m_animation->stop();
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(focused ? 1.0 : 0.0);
    m_animation->start();
    emit focusedChanged(focused);
}

void FocusFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, m_cornerRadius, m_cornerRadius);
    painter.fillPath(shape, palette::withOpacity(palette::color(ColorName::quaternary, colors), 0.3));
    // Between the hairline and the accent border as the focus animation runs.
    const QColor idle = palette::withOpacity(palette::color(ColorName::primary, colors), 0.15);
    const QColor accent = palette::color(ColorName::accent, colors);
    const qreal t = m_progress;
    const QColor border = QColor::fromRgbF(idle.redF() + (accent.redF() - idle.redF()) * t,
                                           idle.greenF() + (accent.greenF() - idle.greenF()) * t,
                                           idle.blueF() + (accent.blueF() - idle.blueF()) * t,
                                           idle.alphaF() + (accent.alphaF() - idle.alphaF()) * t);
    const qreal width = 0.5 + 1.5 * t;
    QPainterPath inner;
    const qreal inset = width / 2;
    inner.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_cornerRadius - inset,
                         m_cornerRadius - inset);
    painter.setPen(QPen(border, width));
    painter.drawPath(inner);
}

} // namespace quorvel
