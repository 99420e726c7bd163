#pragma once

#include "views/common/Palette.h"
#include "views/common/TextStyle.h"

#include <QFrame>
#include <QScrollArea>
#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

// One titled group of a settings pane: a header over a rounded box whose rows are stacked with a
// hairline between them.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(const QString& header, QWidget* parent = nullptr);

    QLabel* headerLabel() const { return m_header; }
    // A row of its own holding `widget`, full width.
    QWidget* addWidget(QWidget* widget);
    // A labelled row: the label on the leading side, `control` on the trailing side.
    QWidget* addRow(const QString& label, QWidget* control);
    // A row laid out by the caller.
    QHBoxLayout* addLine();
    // An explanation under a control: caption font, tertiary unless told otherwise.
    QLabel* addCaption(const QString& text, ColorName color = ColorName::tertiary,
                       TextStyle style = TextStyle::caption);
    // Removes every row (for sections whose rows follow a list).
    void clearRows();

private:
    QWidget* addRowWidget(QWidget* row);

    QLabel* m_header;
    QWidget* m_box;
    QVBoxLayout* m_rows;
};

// A settings pane's form: its title, then its sections, scrolling when taller than the window.
class SettingsForm : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsForm(const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    SettingsSection* addSection(const QString& header = {});
    // Puts the remaining space under the last section.
    void finish();
    QVBoxLayout* contentLayout() const { return m_layout; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QString m_title;
    QVBoxLayout* m_layout;
};

// Text in a style and a named colour that follows the palette (light or dark).
QLabel* styledLabel(const QString& text, TextStyle style = TextStyle::body,
                    ColorName color = ColorName::primary, QWidget* parent = nullptr);
// Gives `widget` a named text colour that follows palette changes of its form.
void setTextColor(QWidget* widget, ColorName color);
// Gives `widget` back the colours of its parent.
void clearTextColor(QWidget* widget);
// A symbol and a text in one colour ("Accessible", "Granted", an error): the widget is named for
// screen readers by the text; `textLabel` (when given) receives the text part.
QWidget* symbolLabel(const QString& symbol, const QString& text, ColorName color,
                     TextStyle style = TextStyle::body, QLabel** textLabel = nullptr);
// The red error line of the panes: a warning symbol and the message as plain text, caption font.
QWidget* errorLabel(const QString& message, QLabel** textLabel = nullptr);

} // namespace quorvel
