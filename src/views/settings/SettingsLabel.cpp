#include "views/settings/SettingsLabel.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QMargins>

#include <utility>

namespace quorvel {

namespace {

// Everything a text label's size depends on.
struct Measured {
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QFont font;
    int dpi = 0;
    bool wordWrap = false;
    int alignment = 0;
    int interaction = 0; // selectable text is measured through a text document
    QMargins contents;
    int margin = 0;
    int indent = 0;
    int frame = 0;
    bool operator==(const Measured&) const = default;
};

size_t qHash(const Measured& key, size_t seed = 0) {
    return qHashMulti(seed, key.text, key.font, key.dpi, key.wordWrap, key.contents.left(),
                      key.contents.top(), key.margin, key.indent);
}

struct Sizes {
    QSize hint;
    QSize minimum;
    QList<std::pair<int, int>> heightByWidth; // the last few widths asked
};

constexpr qsizetype kMaxLabels = 512;
constexpr qsizetype kMaxWidths = 8;

QHash<Measured, Sizes>& measurements() {
    static QHash<Measured, Sizes> cache;
    return cache;
}

Measured measuredOf(const QLabel& label) {
    return {label.text(),
            label.textFormat(),
            label.font(),
            label.logicalDpiY(),
            label.wordWrap(),
            int(label.alignment()),
            int(label.textInteractionFlags()),
            label.contentsMargins(),
            label.margin(),
            label.indent(),
            label.frameWidth()};
}

// Only plain text or rich text: a label showing a picture is measured by QLabel itself.
bool showsText(const QLabel& label) {
    return label.pixmap().isNull() && !label.movie() && label.picture().isNull();
}

} // namespace

QSize SettingsLabel::sizeHint() const {
    if (!showsText(*this))
        return QLabel::sizeHint();
    QHash<Measured, Sizes>& cache = measurements();
    const Measured key = measuredOf(*this);
    if (const auto found = cache.constFind(key); found != cache.cend())
        return found->hint;
    if (cache.size() >= kMaxLabels)
        cache.clear();
    Sizes sizes{QLabel::sizeHint(), QLabel::minimumSizeHint(), {}};
    cache.insert(key, sizes);
    return sizes.hint;
}

QSize SettingsLabel::minimumSizeHint() const {
    if (!showsText(*this))
        return QLabel::minimumSizeHint();
    sizeHint();
    return measurements().value(measuredOf(*this)).minimum;
}

int SettingsLabel::heightForWidth(int width) const {
    if (!wordWrap() || !showsText(*this))
        return QLabel::heightForWidth(width);
    sizeHint();
    QHash<Measured, Sizes>& cache = measurements();
    Sizes& sizes = cache[measuredOf(*this)];
    for (const auto& [knownWidth, height] : std::as_const(sizes.heightByWidth))
        if (knownWidth == width)
            return height;
    const int height = QLabel::heightForWidth(width);
    if (sizes.heightByWidth.size() == kMaxWidths)
        sizes.heightByWidth.removeFirst();
    sizes.heightByWidth.append({width, height});
    return height;
}

} // namespace quorvel
