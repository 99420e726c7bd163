#pragma once

#include <QtGlobal>

class QPainter;
class QPalette;
class QRectF;

namespace quorvel {

// The keyboard focus ring of controls that paint themselves: a 1.5 px rounded line in the accent
// colour along the inside of `rect`.
void paintFocusRing(QPainter& painter, const QRectF& rect, const QPalette& palette, qreal radius);

// The ring on a prominent fill, where the accent would vanish: in the fill's text colour, inset
// from the edge of `fill` (whose corners have `radius`).
void paintFocusRingOnFill(QPainter& painter, const QRectF& fill, const QPalette& palette, qreal radius);

} // namespace quorvel
