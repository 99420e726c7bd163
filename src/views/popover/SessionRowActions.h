#pragma once

#include <QWidget>

class QPushButton;
class QToolButton;

namespace quorvel {

// The two buttons a hovered session row shows in place of its age: "Resume" and "Dismiss".
class SessionRowActions : public QWidget {
    Q_OBJECT
public:
    explicit SessionRowActions(QWidget* parent = nullptr);

    static int preferredWidth();

signals:
    void resumeClicked();
    void dismissClicked();

private:
    QPushButton* m_resume;
    QToolButton* m_dismiss;
};

} // namespace quorvel
