#pragma once

#include "views/common/ProminentStyle.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QHBoxLayout;

namespace quorvel {

// The "content unavailable" face of a pane: a large symbol, a title, a description and optional
// action buttons, centred in the space it is given. The widget is named for screen readers by
// its title and described by its description.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    enum class ButtonStyle {
        // The accent-filled button of the one action the face invites.
        prominent,
        bordered,
    };

    // The regular face fills a pane; the small one sits in a narrow popover (a smaller symbol, the
    // title in a secondary callout, the description in a tertiary caption).
    enum class Size { regular, small };

    EmptyState(const QString& symbolName, const QString& title, const QString& description = {},
               QWidget* parent = nullptr);

    void setSize(Size size);

    void setSymbol(const QString& symbolName);
    void setTitle(const QString& title);
    void setDescription(const QString& description);
    QString title() const;
    QString description() const;

    // Buttons one under the other, centred (for narrow panes), instead of side by side.
    void setActionsStacked(bool stacked);
    // Adds a button under the description; its text is taken literally (a "&" stays a "&").
    QPushButton* addAction(const QString& text, const QString& symbolName = {},
                           ButtonStyle style = ButtonStyle::prominent);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateColors();

    QString m_symbolName;
    Size m_size = Size::regular;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_description;
    QHBoxLayout* m_actions;
};

} // namespace quorvel
