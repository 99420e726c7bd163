#pragma once

#include <QtGlobal>

class QPainter;
class QPalette;
class QRectF;
class QAbstractButton;

namespace quorvel {

// The keyboard focus ring of controls that paint themselves: a 1.5 px rounded line in the accent
// colour along the inside of `rect`.
void paintFocusRing(QPainter& painter, const QRectF& rect, const QPalette& palette, qreal radius);

// The ring on a prominent fill, where the accent would vanish: in the fill's text colour, inset
// from the edge of `fill` (whose corners have `radius`).
void paintFocusRingOnFill(QPainter& painter, const QRectF& fill, const QPalette& palette, qreal radius);

// The ring of a capsule-shaped tab or segment (corners of half its height), when it has the
// keyboard focus and the user moved it by keys: on the fill when the button is checked.
void paintCapsuleFocusRing(QPainter& painter, const QAbstractButton& button);

} // namespace quorvel
