#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

class QPainter;

namespace quorvel {

// A project's icon (an emoji or a symbol character) drawn as plain text in a given font; named
// for screen readers by the icon itself.
class ProjectIconView : public QLabel {
    Q_OBJECT
public:
    ProjectIconView(const QString& icon, const QFont& font, QWidget* parent = nullptr);

    QString icon() const { return text(); }
    void setIcon(const QString& icon);

    // The same drawing for painted rows: the icon centred vertically at the left of `area`;
    // returns the width it took.
    static int paint(QPainter* painter, const QRect& area, const QString& icon, const QFont& font);
    static int width(const QString& icon, const QFont& font);
};

} // namespace quorvel
