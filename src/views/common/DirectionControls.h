#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace quorvel {

// Text typed or received with Unicode direction controls in it draws in another order than it
// holds ("Invoice \u202Efdp.exe\u202C review" shows as "Invoice exe.pdf review"). A field that
// edits such text keeps it unchanged; a caption under it shows what it holds.

// `text` with every direction control (embeddings, overrides, isolates, marks) written as its short
// name in brackets ("Invoice [RLO]fdp.exe[PDF] review"), so that it draws in the order it is
// stored. Empty when `text` holds none.
QString visibleDirectionControls(const QString& text);

// A caption for under `field`: hidden while the field's text holds no direction control, else
// the text as stored with each control named. It follows every change of the text.
QLabel* directionControlsCaption(QLineEdit* field, QWidget* parent);

} // namespace quorvel
