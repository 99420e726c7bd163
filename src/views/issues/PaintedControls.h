#pragma once

#include <QFrame>
#include <QIcon>
#include <QPushButton>
#include <QToolButton>

namespace quorvel {

// A symbol in the palette's secondary colour, so it reads light and dark.
QIcon secondaryIcon(const QString& symbol);

// Controls of the issue pane painted in the palette's colours (no style sheets: they cost every
// paint of the board).

// A capsule filled with the primary colour at 8 %: the tab bar's ground.
class CapsuleFrame : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A tab of that bar: its symbol only, on an accent capsule while checked.
class CapsuleTab : public QToolButton {
public:
    CapsuleTab(const QString& symbol, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
};

// The prominent button with its symbol drawn beside the title: the prominent look of every view.
class ProminentButton : public QPushButton {
public:
    ProminentButton(const QString& symbol, const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
};

// The rounded, outlined ground that the quick-add bar's two menus share.
class StripFrame : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A menu of that strip: its symbol and title on one line (elided) in the caption font, then an
// up-down chevron. Symbol and title are grey while nothing is chosen.
class StripMenuButton : public QToolButton {
public:
    StripMenuButton(const QString& symbol, QWidget* parent = nullptr);
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    bool m_chosen = false;
};

} // namespace quorvel
