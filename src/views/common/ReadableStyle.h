#pragma once

#include <QProxyStyle>

namespace quorvel {

// The application's style: the desktop's own, whose palette is made readable
// (palette::readable) each time the theme gives one, so a change of theme stays readable too.
class ReadableStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit ReadableStyle(const QString& baseStyle);

    using QProxyStyle::polish;
    void polish(QPalette& palette) override;
};

// Puts the application's current style inside a ReadableStyle.
void makeApplicationReadable();

} // namespace quorvel
