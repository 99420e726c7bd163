#pragma once

#include <QWidget>

class QVariantAnimation;

namespace quorvel {

// The framed look of a text input: 8 of padding around the content, a lightly tinted rounded
// background and a hairline border that turns into a 2-wide accent border while the watched
// field has keyboard focus (eased over 0.15 s). The frame only draws: clicks reach the content.
class FocusFrame : public QWidget {
    Q_OBJECT
public:
    explicit FocusFrame(qreal cornerRadius = 8, QWidget* parent = nullptr);

    // Puts a line or text field, frameless and on a clear ground, inside a new frame whose border
    // follows the field's focus; `padding` lies between the border and the field. Place the frame.
    static FocusFrame* around(QWidget* field, int padding = 8, QWidget* parent = nullptr);

    // The field whose focus the border follows.
    void watchFocusOf(QWidget* field);
    bool isFocused() const { return m_focused; }

signals:
    void focusedChanged(bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setFocused(bool focused);

    qreal m_cornerRadius;
    bool m_focused = false;
    qreal m_progress = 0; // 0 unfocused … 1 focused
    QVariantAnimation* m_animation;
};

} // namespace quorvel
