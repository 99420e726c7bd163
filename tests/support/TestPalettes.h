#pragma once

#include <QList>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace quorvel::test {

// Fusion's own light palette, as views tests and the screenshots run with.
inline QPalette lightPalette() {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// A palette with every role given for all three groups.
inline QPalette paletteOf(const QPalette& base,
                          const QList<std::tuple<QPalette::ColorRole, QRgb, QRgb>>& roles) {
    QPalette p = base;
    for (const auto& [role, active, disabled] : roles) {
        p.setColor(QPalette::Active, role, QColor::fromRgb(active));
        p.setColor(QPalette::Inactive, role, QColor::fromRgb(active));
        p.setColor(QPalette::Disabled, role, QColor::fromRgb(disabled));
    }
    return p;
}

// The dark palette of the screenshots.
inline QPalette darkPalette() {
    return paletteOf(lightPalette(), {
                                         {QPalette::Window, 0x2b2b2e, 0x2b2b2e},
                                         {QPalette::WindowText, 0xe8e8ea, 0x7c7c80},
                                         {QPalette::Base, 0x1f1f22, 0x252528},
                                         {QPalette::AlternateBase, 0x262629, 0x262629},
                                         {QPalette::ToolTipBase, 0x3a3a3e, 0x3a3a3e},
                                         {QPalette::ToolTipText, 0xe8e8ea, 0x7c7c80},
                                         {QPalette::PlaceholderText, 0x8a8a8f, 0x5c5c60},
                                         {QPalette::Text, 0xe8e8ea, 0x7c7c80},
                                         {QPalette::Button, 0x3a3a3e, 0x303033},
                                         {QPalette::ButtonText, 0xe8e8ea, 0x7c7c80},
                                         {QPalette::BrightText, 0xff453a, 0xff453a},
                                         {QPalette::Light, 0x4a4a4f, 0x4a4a4f},
                                         {QPalette::Midlight, 0x3e3e42, 0x3e3e42},
                                         {QPalette::Mid, 0x2f2f32, 0x2f2f32},
                                         {QPalette::Dark, 0x1a1a1c, 0x1a1a1c},
                                         {QPalette::Shadow, 0x0c0c0d, 0x0c0c0d},
                                         {QPalette::Highlight, 0x2f7fdb, 0x3a3a3e},
                                         {QPalette::HighlightedText, 0xffffff, 0x7c7c80},
                                         {QPalette::Link, 0x5aa9ff, 0x5aa9ff},
                                         {QPalette::LinkVisited, 0xbf8aff, 0xbf8aff},
                                     });
}

// A desktop theme with a light-blue highlight under white text and grey windows (as Breeze has).
inline QPalette paleHighlightPalette() {
    return paletteOf(lightPalette(), {
                                         {QPalette::Window, 0xeff0f1, 0xeff0f1},
                                         {QPalette::WindowText, 0x232629, 0xa0a1a2},
                                         {QPalette::Base, 0xfcfcfc, 0xf3f3f3},
                                         {QPalette::AlternateBase, 0xeff0f1, 0xeff0f1},
                                         {QPalette::Text, 0x232629, 0xa0a1a2},
                                         {QPalette::Highlight, 0x3daee9, 0xc2c3c4},
                                         {QPalette::HighlightedText, 0xfcfcfc, 0xa0a1a2},
                                     });
}

} // namespace quorvel::test
