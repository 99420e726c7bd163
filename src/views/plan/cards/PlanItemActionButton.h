#pragma once

#include <QAbstractButton>
#include <QString>

namespace quorvel {

// The small square icon button of the inline issue editors: the symbol alone, a faint rounded
// fill that brightens under the pointer. Its title is its accessible name.
class PlanItemActionButton : public QAbstractButton {
    Q_OBJECT
public:
    PlanItemActionButton(const QString& label, const QString& symbolName, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_label;
    QString m_symbol;
    bool m_hovered = false;
};

} // namespace quorvel
