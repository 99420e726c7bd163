#pragma once

#include "model/BranchDiffSummary.h"
#include "views/git/GitPopover.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace quorvel {

// A popover's list of changed files: a status letter and the file name per row, at most
// `maxVisible` rows, then "+N more".
class FileChangeList : public QWidget {
    Q_OBJECT
public:
    FileChangeList(const QList<BranchDiffSummary::FileChange>& files, int maxVisible,
                   QWidget* parent = nullptr);
};

// The popover of a diff badge.
class DiffPopoverContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxVisibleFiles = 5;
    enum class Kind { committed, uncommitted };
    DiffPopoverContent(Kind kind, const BranchDiffSummary& summary, QWidget* parent = nullptr);
};

// A toolbar badge with the diff's line counts ("+120 -7", the uncommitted one after an orange
// dot); pressing it toggles its popover of the changed files.
class DiffBadge : public QAbstractButton {
    Q_OBJECT
public:
    using Kind = DiffPopoverContent::Kind;

    explicit DiffBadge(Kind kind, QWidget* parent = nullptr);

    void setSummary(const BranchDiffSummary& summary);
    const BranchDiffSummary& summary() const { return m_summary; }
    Kind kind() const { return m_kind; }
    // The badge's label as read aloud: "+120 -7".
    QString labelText() const;
    GitPopover* popover() const { return m_popover; }
    bool isPopoverPresented() const { return m_popover && m_popover->isVisible(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Part {
        QString text;
        QColor color;
    };
    QList<Part> parts() const;
    void togglePopover();
    void rebuildPopover();

    Kind m_kind;
    BranchDiffSummary m_summary;
    QPointer<GitPopover> m_popover;
};

} // namespace quorvel
