#pragma once

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace quorvel {

// Pieces the label and milestone editors share.
namespace editorparts {

// A section caption (subheadline, secondary colour).
QLabel* caption(const QString& text, QWidget* parent);
// The red caption line a failure is shown in, plain text; hidden while there is none.
QLabel* errorLine(QWidget* parent);
void showError(QLabel* line, const std::optional<QString>& message);
// A plain name field in the framed look; returns the frame to place.
QWidget* framedField(QLineEdit* field, const QString& placeholder, QWidget* parent);
// The icon-only "Delete" button of a row (red trash).
QToolButton* trashButton(QWidget* parent);
// "Delete …?" with Cancel and a destructive Delete that runs `onDelete`.
void confirmDeletion(QWidget* parent, const QString& title, const QString& message,
                     std::function<void()> onDelete);
// What an editor shows when its presenter has no operation for an update or a deletion.
QString missingOperationText();

} // namespace editorparts

} // namespace quorvel
