#pragma once

#include "model/MonitoredRepo.h"

#include <QColor>
#include <QList>
#include <QListView>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

// How a stored link method reads in a repository row ("detectedFromLocal": "From a local folder").
QString linkMethodText(const QString& linkMethodRaw);

// The coloured strip at a repository row's leading edge.
class AccentStrip : public QWidget {
    Q_OBJECT
public:
    explicit AccentStrip(const QColor& color, QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    QSize sizeHint() const override { return {4, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// Linked repositories in a row each, drawn rather than built of widgets (a user may link many):
// the accent strip, the icon (which opens the appearance picker), full name, folder and link
// method, and a remove button. As tall as its rows; the form around it scrolls.
class RepoListView : public QListView {
    Q_OBJECT
public:
    struct Row {
        MonitoredRepo repo;
        QString icon;
        QColor color;
    };

    explicit RepoListView(QList<Row> rows, QWidget* parent = nullptr);

    int count() const { return int(m_rows.size()); }
    const Row& row(int index) const { return m_rows[index]; }
    // The row of the repository checked out at `localPath`, or -1.
    int indexOf(const QString& localPath) const;
    // Where a row's icon and remove buttons are, in the viewport.
    QRect iconRect(int index) const;
    QRect removeRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void iconClicked(int index);
    void removeClicked(int index);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QList<Row> m_rows;
};

// A folder without a GitHub remote: a warning, fields for the owner and repository name with
// "Link", the command that would add a remote, and a remove button.
class WarningRepoRow : public QWidget {
    Q_OBJECT
public:
    WarningRepoRow(const MonitoredRepo& repo, const QString& owner, const QString& name,
                   const QString& webBase, QWidget* parent = nullptr);

    const MonitoredRepo& repo() const { return m_repo; }
    QLineEdit* ownerField() const { return m_owner; }
    QLineEdit* nameField() const { return m_name; }
    QPushButton* linkButton() const { return m_link; }
    QToolButton* removeButton() const { return m_remove; }
    // Why "Link" refused the typed names; empty hides the message.
    void setRefusal(const QString& message);
    QString refusal() const;

signals:
    void ownerEdited(const QString& text);
    void nameEdited(const QString& text);
    void linkClicked();
    void removeClicked();

private:
    void updateLinkButton();

    MonitoredRepo m_repo;
    QLineEdit* m_owner;
    QLineEdit* m_name;
    QPushButton* m_link;
    QToolButton* m_remove;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_refusal = nullptr;
    QLabel* m_refusalText = nullptr;
};

} // namespace quorvel
