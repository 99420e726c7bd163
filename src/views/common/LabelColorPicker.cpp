#include "views/common/LabelColorPicker.h"
#include "views/common/FocusRing.h"

#include "views/common/LabelColor.h"
#include "views/common/Symbols.h"

#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

void paintSwatch(QPainter& painter, const QRectF& rect, const QString& color, qreal borderAlpha,
                 qreal borderWidth, const QColor& borderBase) {
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, 4, 4);
    painter.fillPath(path, labelColorFromHex(color));
    QColor border = borderBase;
    border.setAlphaF(borderAlpha);
    painter.setPen(QPen(border, borderWidth));
    const qreal inset = borderWidth / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), 4, 4);
}

// One preset of the palette: its swatch, a check mark and a strong border while chosen.
class PresetSwatch : public QToolButton {
public:
    PresetSwatch(const QString& color, bool chosen, QWidget* parent)
        : QToolButton(parent)
        , m_color(color)
        , m_chosen(chosen) {
        setAccessibleName(color);
        setFixedSize(24, 24);
        setCheckable(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor primary = palette().color(QPalette::WindowText);
        paintSwatch(painter, QRectF(rect()), m_color, m_chosen ? 1.0 : 0.15, m_chosen ? 2 : 0.5, primary);
        if (hasFocus())
            paintFocusRing(painter, QRectF(rect()), palette(), 6);
        if (m_chosen) {
            const QRect mark = rect().adjusted(6, 6, -6, -6);
            painter.setPen(QPen(QColor(0, 0, 0, 77), 3));
            painter.drawLine(mark.left(), mark.center().y(), mark.center().x() - 1, mark.bottom());
            painter.drawLine(mark.center().x() - 1, mark.bottom(), mark.right(), mark.top());
            painter.setPen(QPen(Qt::white, 2));
            painter.drawLine(mark.left(), mark.center().y(), mark.center().x() - 1, mark.bottom());
            painter.drawLine(mark.center().x() - 1, mark.bottom(), mark.right(), mark.top());
        }
    }

private:
    QString m_color;
    bool m_chosen;
};

} // namespace

const QStringList& labelPresetColors() {
    static const QStringList colors{
        QStringLiteral("b60205"), QStringLiteral("d93f0b"), QStringLiteral("e99695"),
        QStringLiteral("f9d0c4"), QStringLiteral("fbca04"), QStringLiteral("0e8a16"),
        QStringLiteral("006b75"), QStringLiteral("0075ca"), QStringLiteral("1d76db"),
        QStringLiteral("5319e7"), QStringLiteral("bfd4f2"), QStringLiteral("c2e0c6"),
        QStringLiteral("d4c5f9"), QStringLiteral("bfdadc"), QStringLiteral("c5def5"),
        QStringLiteral("0052cc"), QStringLiteral("ededed"), QStringLiteral("e4e669")};
    return colors;
}

LabelColorPicker::LabelColorPicker(const QString& color, QWidget* parent)
    : QToolButton(parent)
    , m_color(color) {
    setAccessibleName(QStringLiteral("Color"));
    setAccessibleDescription(color);
    setFixedSize(24, 24);
    connect(this, &QToolButton::clicked, this, &LabelColorPicker::togglePalette);
}

void LabelColorPicker::setSelectedColor(const QString& color) {
    m_color = color;
    setAccessibleDescription(color);
    update();
}

void LabelColorPicker::togglePalette() {
    if (m_popup) {
        m_popup->close();
        return;
    }
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setAttribute(Qt::WA_DeleteOnClose);
    m_popup->setAccessibleName(QStringLiteral("Colors"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(m_popup);
    grid->setSpacing(6);
    const QStringList& presets = labelPresetColors();
    for (int i = 0; i < presets.size(); ++i) {
        const QString preset = presets.at(i);
        auto* cell = new PresetSwatch(preset, preset == m_color, m_popup);
        connect(cell, &QToolButton::clicked, this, [this, preset] {
            setSelectedColor(preset);
            if (m_popup)
                m_popup->close();
            emit colorPicked(preset);
        });
        grid->addWidget(cell, i / 6, i % 6);
    }
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height() + 4)));
    m_popup->show();
}

void LabelColorPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSwatch(painter, QRectF(rect()), m_color, 0.2, 0.5, palette().color(QPalette::WindowText));
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), palette(), 6);
}

} // namespace quorvel
