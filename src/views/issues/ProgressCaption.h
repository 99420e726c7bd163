#pragma once

#include <QWidget>

class QLabel;

namespace quorvel {

// A line of progress: a small busy indicator, then the message in the caption style.
class ProgressCaption : public QWidget {
public:
    explicit ProgressCaption(const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_label;
};

} // namespace quorvel
