#include "views/common/PRStatusLabel.h"

#include <QApplication>
#include <QEvent>

namespace quorvel {

ColorName prStatusColor(std::optional<PRStatus> status) {
    if (!status)
        return ColorName::secondary;
    switch (*status) {
    case PRStatus::open:
        return ColorName::green;
    case PRStatus::draft:
        return ColorName::secondary;
    case PRStatus::closed:
        return ColorName::red;
    case PRStatus::merged:
        return ColorName::purple;
    }
    return ColorName::secondary;
}

PRStatusLabel::PRStatusLabel(const QString& label, std::optional<PRStatus> status, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // Inside a button the inherited role would be the button's text colour.
    setForegroundRole(QPalette::WindowText);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setLabel(label, status);
}

void PRStatusLabel::setLabel(const QString& label, std::optional<PRStatus> status) {
    setText(label);
    m_status = status;
    updateColor();
}

QColor PRStatusLabel::textColor() const {
    return palette().color(foregroundRole());
}

void PRStatusLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
        // The inherited font, in bold.
        if (!font().bold()) {
            QFont bold = font();
            bold.setBold(true);
            setFont(bold);
        }
        break;
    case QEvent::PaletteChange:
    case QEvent::ParentChange:
        updateColor();
        break;
    default:
        break;
    }
}

void PRStatusLabel::updateColor() {
    // Derived from the surroundings' palette (ours holds the status colour already) and set on
    // the text role only, so a later palette change from outside still reaches us.
    const QPalette base = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    const QColor wanted = palette::color(prStatusColor(m_status), base);
    QPalette colors = palette();
    if (colors.color(QPalette::WindowText) == wanted)
        return;
    colors.setColor(QPalette::WindowText, wanted);
    setPalette(colors);
}

} // namespace quorvel
