#pragma once

#include "views/common/Palette.h"

#include <QWidget>

namespace quorvel {

// A still 8-point dot in one of the palette's colours (beside a count, or "Waiting").
class ColorDot : public QWidget {
public:
    ColorDot(ColorName color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorName m_color;
};

} // namespace quorvel
