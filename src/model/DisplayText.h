#pragma once

#include <QString>

namespace quorvel {

// Text that comes from outside the app (issue, label, milestone and branch names, session prompts
// and titles, folder names, notification bodies) may carry Unicode direction controls that reorder
// what is drawn around it ("Invoice \u202Efdp.exe" reads as "Invoice exe.pdf"). Everything that
// shows such text passes it through one of these.

// `text` with its embedding and override controls removed and isolates that do not pair up
// dropped; when what is left can change direction (right-to-left letters, Arabic digits or paired
// isolates), it is wrapped in a first-strong isolate (U+2068 … U+2069) so it cannot reorder the
// text around it. Text that cannot is returned as it is. Applying it twice changes nothing.
QString isolatedText(const QString& text);

// The same for one-line places (rows, cards, menu items): line and paragraph breaks (CR, LF, CR LF,
// U+0085, U+2028, U+2029, vertical tab, form feed) become single spaces first.
QString isolatedLine(const QString& text);

// Only the folding of line breaks into spaces.
QString foldedLineBreaks(const QString& text);

} // namespace quorvel
