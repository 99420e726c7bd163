#pragma once

#include <QWidget>

class QLabel;

namespace quorvel {

// "1 file", "0 files", "12 files".
QString fileCountText(int fileCount);

// One line of diff figures: "+" and the additions in green, "-" and the deletions in red (both
// monospaced), then the number of files in the secondary colour.
class DiffStatsLine : public QWidget {
    Q_OBJECT
public:
    explicit DiffStatsLine(QWidget* parent = nullptr);
    DiffStatsLine(int totalAdditions, int totalDeletions, int fileCount, QWidget* parent = nullptr);

    void setStats(int totalAdditions, int totalDeletions, int fileCount);
    int totalAdditions() const { return m_additions; }
    int totalDeletions() const { return m_deletions; }
    int fileCount() const { return m_fileCount; }
    // The line as read aloud and as the tests see it: "+12 -3 4 files".
    QString text() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    int m_additions = 0;
    int m_deletions = 0;
    int m_fileCount = 0;
    QLabel* m_additionsLabel;
    QLabel* m_deletionsLabel;
    QLabel* m_filesLabel;
};

} // namespace quorvel
