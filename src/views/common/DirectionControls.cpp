#include "views/common/DirectionControls.h"

#include "model/DisplayText.h"
#include "views/common/Palette.h"
#include "views/common/PlainText.h"
#include "views/common/TextStyle.h"

#include <QLabel>
#include <QLineEdit>

namespace quorvel {

namespace direction_controls {

const char* shortName(char16_t c) {
    switch (c) {
    case 0x061C:
        return "ALM";
    case 0x200E:
        return "LRM";
    case 0x200F:
        return "RLM";
    case 0x202A:
        return "LRE";
    case 0x202B:
        return "RLE";
    case 0x202C:
        return "PDF";
    case 0x202D:
        return "LRO";
    case 0x202E:
        return "RLO";
    case 0x2066:
        return "LRI";
    case 0x2067:
        return "RLI";
    case 0x2068:
        return "FSI";
    case 0x2069:
        return "PDI";
    default:
        return nullptr;
    }
}

} // namespace direction_controls

QString visibleDirectionControls(const QString& text) {
    QString shown;
    bool found = false;
    for (const QChar c : text) {
        if (const char* name = direction_controls::shortName(c.unicode())) {
            shown += QLatin1Char('[') + QLatin1String(name) + QLatin1Char(']');
            found = true;
        } else {
            shown += c;
        }
    }
    // Right-to-left letters still order themselves, but inside an isolate, as everywhere else.
    return found ? isolatedLine(shown) : QString();
}

QLabel* directionControlsCaption(QLineEdit* field, QWidget* parent) {
    QLabel* caption = plainLabel({}, parent);
    caption->setFont(textstyle::font(TextStyle::caption2));
    caption->setWordWrap(true);
    const auto update = [caption](const QString& text) {
        const QString shown = visibleDirectionControls(text);
        caption->setText(shown.isEmpty() ? QString() : QStringLiteral("Direction controls: ") + shown);
        caption->setAccessibleName(caption->text());
        caption->setVisible(!shown.isEmpty());
    };
    QObject::connect(field, &QLineEdit::textChanged, caption, update);
    update(field->text());
    return caption;
}

} // namespace quorvel
