#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace quorvel {

// A sheet: a window-modal dialog over its parent window, shown with present() (open(), never
// exec()). Its content is a vertical stack; its buttons sit in one row under it, the cancel
// button at the left and the default button at the right. Escape presses the cancel button
// (or dismisses the sheet when it has none); Return presses the default button when it is
// enabled. Every way the sheet goes away ends in QDialog::finished.
class Sheet : public QDialog {
    Q_OBJECT
public:
    explicit Sheet(QWidget* parent, const QString& accessibleName = {});

    // The stack the content goes into (16 between items unless changed).
    QVBoxLayout* contentLayout() const { return m_content; }
    // A title in the headline font, plain text.
    QLabel* addTitle(const QString& text);
    // A wrapped secondary-coloured message, plain text.
    QLabel* addMessage(const QString& text);
    void addWidget(QWidget* widget);

    // The cancel button: its default action dismisses the sheet; connect to `clicked` to do more
    // (connections made after this run after the sheet has been asked to close).
    QPushButton* addCancelButton(const QString& text = QStringLiteral("Cancel"));
    // The default button (Return). It does nothing by itself.
    QPushButton* addDefaultButton(const QString& text);
    // Any other button, placed before the default button.
    QPushButton* addButton(const QString& text);
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* defaultButton() const { return m_defaultButton; }

    // Makes Tab go through the controls in the order they are laid out (top to bottom, left to
    // right), whatever order they were made in. Call it again after rows are rebuilt.
    void orderTabsAsLaidOut();

    // Shows the sheet window-modally and returns at once.
    void present();
    // Closes the sheet (QDialog::finished with Rejected).
    void dismiss();

public slots:
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Whether the sheet must stay while work it started runs: closing it, and reject() (Escape, the
    // window's close button), then do nothing.
    virtual bool keepsOpen() const { return false; }
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QHBoxLayout* buttonRow();
    void fitHeightToContent();

    QVBoxLayout* m_content;
    QHBoxLayout* m_buttons = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_defaultButton = nullptr;
    // The control of the window behind that had the keys when the sheet opened.
    QPointer<QWidget> m_opener;
    // The height the content needed when last fitted; 0 before the first fit.
    int m_contentHeight = 0;
};

} // namespace quorvel
