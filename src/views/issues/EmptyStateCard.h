#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace quorvel {

class Divider;
class ProgressCaption;

// The card the issue pane shows in place of an empty list: a headline title with its symbol, the
// message, and under a divider the prompt of the state (a note line, a progress line, a button),
// on a rounded, lightly tinted card.
class EmptyStateCard : public QWidget {
    Q_OBJECT
public:
    // How the note line over the prompt's button reads.
    enum class Note { none, failure, hint };

    explicit EmptyStateCard(QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    void setTitle(const QString& title);
    void setMessage(const QString& message);
    QString title() const;
    QString message() const;

    // Everything under the divider; hidden together when the state has no prompt.
    void setPromptShown(bool shown);
    void setNote(Note kind, const QString& text = {});
    void setProgress(const QString& text);                       // empty: none
    void setButton(const QString& title, const QString& symbol); // empty title: none

    QLabel* noteLine() const { return m_note; }
    ProgressCaption* progressLine() const { return m_progress; }
    QPushButton* button() const { return m_button; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateColors();

    QString m_symbol;
    Note m_noteKind = Note::none;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_message;
    Divider* m_divider;
    QLabel* m_note;
    ProgressCaption* m_progress;
    QPushButton* m_button;
};

} // namespace quorvel
