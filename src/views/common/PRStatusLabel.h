#pragma once

#include "model/GitHubPR.h"
#include "views/common/Palette.h"

#include <QLabel>

#include <optional>

namespace quorvel {

// The colour of a pull request's status: open green, merged purple, closed red, a draft or an
// unknown status secondary.
ColorName prStatusColor(std::optional<PRStatus> status);

// A bold plain-text label coloured by a pull request's status, in the font it inherits.
class PRStatusLabel : public QLabel {
    Q_OBJECT
public:
    PRStatusLabel(const QString& label, std::optional<PRStatus> status, QWidget* parent = nullptr);

    std::optional<PRStatus> status() const { return m_status; }
    void setLabel(const QString& label, std::optional<PRStatus> status);
    // The colour the text is drawn in now.
    QColor textColor() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateColor();

    std::optional<PRStatus> m_status;
};

} // namespace quorvel
