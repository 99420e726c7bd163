#pragma once

#include "model/Project.h"

#include <QAbstractButton>
#include <QList>
#include <QScrollArea>
#include <QString>

class QHBoxLayout;

namespace quorvel {

// One workspace's tab: a green dot while a session of it runs, then its name on one line (cut at
// the end), on a capsule tinted with the accent colour while selected.
class WorkspaceTab : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kMaximumNameWidth = 160;

    WorkspaceTab(const Workspace& workspace, QWidget* parent = nullptr);

    QString workspaceID() const { return m_id; }
    QString name() const { return m_name; }
    bool showsRunningDot() const { return m_running; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    // The name as drawn, with an ellipsis when it does not fit.
    QString shownName() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    QString m_id;
    QString m_name;
    bool m_running;
};

// A strip of tabs, one per workspace of a project (the main checkout and each git worktree), in
// the order given. The chosen workspace's id belongs to the caller: a click on a tab selects it
// and reports the new id; setting the id from outside reports nothing.
class WorkspaceTabsView : public QScrollArea {
    Q_OBJECT
public:
    explicit WorkspaceTabsView(QWidget* parent = nullptr);

    void setWorkspaces(const QList<Workspace>& workspaces);
    const QString& selectedWorkspaceID() const { return m_selectedID; }
    void setSelectedWorkspaceID(const QString& id);
    QList<WorkspaceTab*> tabs() const { return m_tabs; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user chose a workspace.
    void selectedWorkspaceIDChanged(const QString& id);

private:
    QWidget* m_strip;
    QHBoxLayout* m_layout;
    QList<WorkspaceTab*> m_tabs;
    // What the tabs show: id, name and running dot per workspace.
    QList<std::tuple<QString, QString, bool>> m_shown;
    QString m_selectedID;
};

} // namespace quorvel
