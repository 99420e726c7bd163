#pragma once

#include <QPalette>

class QAbstractButton;
class QPainter;
class QRectF;

namespace quorvel {

// Gives a push or tool button the look of the one action a view invites: a flat fill of the
// theme's highlight, darkened (or lightened) until the highlighted text on it reads well, with
// its title and symbol in that text colour. The colours are read at every paint, so they follow a
// change of theme; a disabled button keeps the style's greyed look. Setting the button's
// "prominent" property to false turns the look off again.
void makeProminent(QAbstractButton* button);

// The panel of a prominent control, for controls that paint themselves: the fill, a little
// deeper while pressed, and a ring in the text colour while it has the keyboard focus.
void paintProminentPanel(QPainter& painter, const QRectF& rect, const QPalette& palette, bool pressed,
                         bool focusRing, qreal radius = 6);

} // namespace quorvel
