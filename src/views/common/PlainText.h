#pragma once

#include <QFont>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QWidget;

namespace quorvel {

// Outside text (titles, branch names, folder names, server messages) is always shown as plain
// text, never read as markup or as mnemonics, and with its direction controls neutralised
// (isolatedText in model/DisplayText).

// A label that shows `text` as plain text.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);
// `text` on one line with each "&" doubled, for menu items and buttons, where a single "&" marks a
// mnemonic.
QString menuText(const QString& text);
// `text` as a tooltip that shows it exactly. A tooltip string that looks like markup is read as
// markup, so such text is escaped once and handed over as markup on purpose; any other text is
// left as it is. Each line is isolated on its own.
QString plainToolTip(const QString& text);

// Adds an item for a name from outside (a label, a milestone, a calendar) to `menu`: a long name is
// shortened in the middle so the menu stays on the screen, and the whole name is the item's tooltip.
QAction* addNameAction(QMenu* menu, const QString& name);
// `name` on one line, shortened in the middle to `width` pixels of `font`.
QString middleElided(const QString& name, const QFont& font, int width);

} // namespace quorvel
