#pragma once

#include <QFont>

namespace quorvel {

// Whether every character of `font` takes the same width: the font database says it is fixed
// pitch and the widths of narrow and wide letters agree.
bool isMonospaced(const QFont& font);

// The font the terminal draws in, from the desktop's fixed font: that font when it is
// monospaced, else the desktop's "monospace" family, else a known monospace font, each at the
// same size. A proportional "fixed" font (some desktop settings give one) would space the
// letters apart in the terminal's equal cells.
QFont terminalFont(const QFont& fixedFont);

} // namespace quorvel
