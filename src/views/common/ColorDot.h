#pragma once

#include "views/common/Palette.h"

#include <QColor>
#include <QWidget>

#include <variant>

namespace quorvel {

// A still dot, 8 points across unless told otherwise, in one of the palette's colours (beside a
// count, or "Waiting"; it follows the palette when the theme changes) or in a colour of its own
// (a calendar's).
class ColorDot : public QWidget {
public:
    explicit ColorDot(ColorName color, QWidget* parent = nullptr);

    void setDiameter(int diameter);
    void setColor(ColorName color);
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::variant<ColorName, QColor> m_color;
};

} // namespace quorvel
