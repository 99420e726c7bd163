#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QToolButton>

class QFrame;

namespace quorvel {

// The preset label colours, six to a row of the palette, and the colour a new label starts with.
const QStringList& labelPresetColors();
inline constexpr auto kNewLabelColor = "0075ca";

// A 24×24 swatch of a label colour; pressing it opens a palette of the presets (a popup that an
// outside click closes), and picking one sets the colour and closes it. No colour is typed.
class LabelColorPicker : public QToolButton {
    Q_OBJECT
public:
    explicit LabelColorPicker(const QString& color, QWidget* parent = nullptr);

    QString selectedColor() const { return m_color; }
    void setSelectedColor(const QString& color);
    // The open palette, if any (for tests).
    QFrame* palettePopup() const { return m_popup; }
    QSize sizeHint() const override { return {24, 24}; }

signals:
    void colorPicked(const QString& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void togglePalette();

    QString m_color;
    QPointer<QFrame> m_popup;
};

} // namespace quorvel
