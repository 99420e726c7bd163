#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QStringList>

class QVBoxLayout;

namespace quorvel {

class GitHubService;
class IssueEditSession;

// One choice of a picker: its text and, when it is the current choice, a blue check mark.
// Screen readers see a checkable button named by the text.
class PickerRow : public QAbstractButton {
    Q_OBJECT
public:
    PickerRow(const QString& text, const QString& symbolName, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    void setMarked(bool marked) { setChecked(marked); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_text;
    QString m_symbol;
    bool m_hovered = false;
};

// A popover of choices under the button that opened it (200 wide). A pick does not close it; a
// click outside does. It follows the editing session and the repository's cached lists.
class IssuePickerPopup : public QFrame {
    Q_OBJECT
public:
    IssuePickerPopup(IssueEditSession* session, GitHubService* github, const QString& accessibleName,
                     QWidget* parent);
    void showBelow(QWidget* anchor);

signals:
    // The "Edit …" row: the popover has closed; the editor opens the sheet.
    void editRequested();

protected:
    // Rows are remade when the list they show changed, else only their marks.
    virtual QStringList rowKeys() const = 0;
    virtual void buildRows() = 0;
    virtual void updateMarks() = 0;
    void refresh();
    PickerRow* addRow(const QString& text, const QString& symbolName = {});
    void addDivider();
    void addEditRow(const QString& text);

    QPointer<IssueEditSession> m_session;
    QPointer<GitHubService> m_github;
    QVBoxLayout* m_layout;

private:
    void clearRows();
    QStringList m_builtKeys;
    bool m_built = false;
};

class MilestonePicker : public IssuePickerPopup {
    Q_OBJECT
public:
    MilestonePicker(IssueEditSession* session, GitHubService* github, QWidget* parent);

protected:
    QStringList rowKeys() const override;
    void buildRows() override;
    void updateMarks() override;

private:
    QList<QPair<std::optional<qint64>, PickerRow*>> m_rows;
};

class LabelPicker : public IssuePickerPopup {
    Q_OBJECT
public:
    LabelPicker(IssueEditSession* session, GitHubService* github, QWidget* parent);

protected:
    QStringList rowKeys() const override;
    void buildRows() override;
    void updateMarks() override;

private:
    QList<QPair<QString, PickerRow*>> m_rows;
};

} // namespace quorvel
