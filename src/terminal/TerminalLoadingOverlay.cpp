#include "terminal/TerminalLoadingOverlay.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

TerminalLoadingOverlay::TerminalLoadingOverlay(const QRect& frame, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QLatin1String(objectNameText));
    setGeometry(frame);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* spinner = new BusySpinner(this);
    auto* label = new QLabel(QStringLiteral("Restoring session…"), this);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSize(13);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

BusySpinner::BusySpinner(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(sizeHint());
    startTimer(80);
}

void BusySpinner::timerEvent(QTimerEvent*) {
    m_angle = (m_angle + 30) % 360;
    update();
}

void BusySpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = palette().color(QPalette::PlaceholderText);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_angle);
    for (int i = 0; i < 12; ++i) {
        QColor tick = colour;
        tick.setAlphaF(0.15 + 0.85 * i / 11.0);
        painter.setPen(QPen(tick, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -3.5), QPointF(0, -7));
        painter.rotate(30);
    }
}

} // namespace quorvel
