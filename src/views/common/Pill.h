#pragma once

#include <QAbstractButton>
#include <QString>

namespace quorvel {

// A capsule-shaped selectable button: bold white text on the accent colour when selected, the
// primary text on a faint fill otherwise. The selection belongs to whoever shows the pill: a click
// only reports `clicked`. Screen readers see a checkable button whose name is the title.
class PillButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PillButton(const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The pill's owner decides what is selected.
    void nextCheckState() override {}

private:
    // Kept apart from QAbstractButton's text, which would read a "&" in a folder name as a mnemonic.
    QString m_title;
};

} // namespace quorvel
