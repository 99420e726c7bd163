#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace quorvel {

// Outside text (titles, branch names, server messages) is always shown as plain text, never read
// as markup or as mnemonics.

// A label that shows `text` as plain text.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);
// `text` with each "&" doubled, for menu items and buttons, where a single "&" marks a mnemonic.
QString menuText(const QString& text);
// `text` as a tooltip that shows it exactly: tooltips read text that looks like markup as markup,
// so such text is escaped inside a paragraph; any other text is left as it is.
QString plainToolTip(const QString& text);

} // namespace quorvel
