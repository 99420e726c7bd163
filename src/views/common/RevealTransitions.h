#pragma once

#include <QGraphicsEffect>
#include <QPixmap>
#include <QWidget>

namespace quorvel {

// Draws its widget faded and moved up by part of `slide`: at 0 invisible and `slide` higher, at 1
// as it is. Clipped to the widget, so what moves never covers what is above it.
class RevealEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit RevealEffect(int slide, QObject* parent = nullptr);
    void setProgress(qreal progress);

    // Fades `widget` in while it slides down into place, then takes the effect off again (an
    // effect makes every repaint of the widget go through an extra picture). Does nothing when
    // transitions are off.
    static void reveal(QWidget* widget, int durationMs, int slide = 12);

protected:
    void draw(QPainter* painter) override;

private:
    int m_slide;
    qreal m_progress = 0;
};

// A picture of a part that has just closed, taking its place in the layout while it folds away:
// it shrinks to nothing, fading and sliding up, then deletes itself.
class CollapsingSnapshot : public QWidget {
    Q_OBJECT
public:
    // Returns the snapshot, or nullptr when transitions are off (nothing to show).
    static CollapsingSnapshot* of(QWidget* closing, int durationMs, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CollapsingSnapshot(QPixmap pixmap, int durationMs, QWidget* parent);

    QPixmap m_pixmap;
    int m_fullHeight;
    qreal m_progress = 1;
};

} // namespace quorvel
