#pragma once

#include "model/MonitoredRepo.h"

#include <QColor>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quorvel {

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

// A linked repository: its accent, its icon (which opens the appearance picker), full name,
// folder and link method, and a remove button.
class RepoRow : public QWidget {
    Q_OBJECT
public:
    RepoRow(const MonitoredRepo& repo, const QString& icon, const QColor& color, QWidget* parent = nullptr);

    const MonitoredRepo& repo() const { return m_repo; }
    QToolButton* iconButton() const { return m_iconButton; }
    QToolButton* removeButton() const { return m_remove; }
    AccentStrip* strip() const { return m_strip; }

signals:
    void iconClicked();
    void removeClicked();

private:
    MonitoredRepo m_repo;
    AccentStrip* m_strip;
    QToolButton* m_iconButton;
    QToolButton* m_remove;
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
    QWidget* m_refusal = nullptr;
    QLabel* m_refusalText = nullptr;
};

} // namespace quorvel
