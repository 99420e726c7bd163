#include "views/common/EditorSheetParts.h"
#include "model/DisplayText.h"
#include "views/common/DirectionControls.h"

#include "views/common/Alert.h"
#include "views/common/FocusFrame.h"
#include "views/common/Palette.h"
#include "views/common/Symbols.h"
#include "views/common/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel::editorparts {

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textstyle::font(TextStyle::subheadline));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, palette::color(ColorName::secondary));
    label->setPalette(p);
    return label;
}

QLabel* errorLine(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setAccessibleName(QStringLiteral("Error"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(textstyle::font(TextStyle::caption));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, palette::color(ColorName::red));
    label->setPalette(p);
    label->hide();
    return label;
}

void showError(QLabel* line, const std::optional<QString>& message) {
    line->setText(isolatedText(message.value_or(QString())));
    line->setVisible(message.has_value());
}

QWidget* framedField(QLineEdit* field, const QString& placeholder, QWidget* parent) {
    // The border keeps its resting look while typing, like the other editor fields.
    auto* frame = new FocusFrame(8, parent);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(2);
    field->setParent(frame);
    field->setFrame(false);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    layout->addWidget(field);
    layout->addWidget(directionControlsCaption(field, frame));
    return frame;
}

QToolButton* trashButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAccessibleName(QStringLiteral("Delete"));
    button->setToolTip(QStringLiteral("Delete"));
    button->setAutoRaise(true);
    button->setIcon(symbols::icon(QStringLiteral("trash")));
    QPalette p = button->palette();
    QColor red = palette::color(ColorName::red);
    red.setAlphaF(0.8);
    p.setColor(QPalette::ButtonText, red);
    button->setPalette(p);
    return button;
}

void confirmDeletion(QWidget* parent, const QString& title, const QString& message,
                     std::function<void()> onDelete) {
    showAlert(parent, AlertSpec{title,
                                message,
                                {AlertButton{QStringLiteral("Cancel"), AlertButton::Role::cancel, {}},
                                 AlertButton{QStringLiteral("Delete"), AlertButton::Role::destructive,
                                             std::move(onDelete)}},
                                {}});
}

QString missingOperationText() {
    return QStringLiteral("The operation couldn't be completed.");
}

} // namespace quorvel::editorparts
