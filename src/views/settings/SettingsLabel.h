#pragma once

#include <QLabel>

namespace quorvel {

// The settings panes' text label. Panes are made anew each time one is chosen, and a new QLabel
// lays its text out again for every size a layout asks (a wrapped text once per width asked, many
// times over as the nested layouts settle). This one answers from measurements shared by every
// label with the same text, format, font and geometry, so a pane's texts are laid out once per
// process, not once per question.
class SettingsLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
};

} // namespace quorvel
