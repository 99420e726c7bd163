#pragma once

#include <QAbstractButton>
#include <QString>

namespace quorvel {

// An icon-only button set in a translucent circle (the popover's footer and the project card).
// The title is not shown; screen readers read it.
class CircleButton : public QAbstractButton {
    Q_OBJECT
public:
    CircleButton(const QString& symbolName, const QString& title, const QString& toolTip, int diameter,
                 QWidget* parent = nullptr);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_diameter;
};

} // namespace quorvel
