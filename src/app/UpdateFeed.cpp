#include "app/UpdateFeed.h"

#include <QXmlStreamReader>

namespace quorvel {

namespace {

std::optional<QList<qulonglong>> versionParts(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QList<qulonglong> parts;
    for (const QStringView part : QStringView(trimmed).split(QLatin1Char('.'))) {
        if (part.isEmpty() || !std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        bool ok = false;
        const qulonglong value = part.toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        parts.append(value);
    }
    return parts;
}

bool isSha256Hex(const QString& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                      (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
           });
}

struct ItemFields {
    QString version;
    QString title;
    QString link;
    QString enclosureUrl;
    QString length;
    QString sha256;
    bool sawEnclosure = false;
};

QString attributeNamed(const QXmlStreamAttributes& attributes, QLatin1String localName) {
    for (const QXmlStreamAttribute& attribute : attributes)
        if (attribute.name() == localName)
            return attribute.value().toString().trimmed();
    return {};
}

// The fields of the <item> the reader is on, up to its end.
ItemFields readItem(QXmlStreamReader& reader) {
    ItemFields fields;
    while (reader.readNextStartElement()) {
        const QStringView name = reader.name();
        const bool plain = reader.namespaceUri().isEmpty();
        if (name == QLatin1String("enclosure") && plain && !fields.sawEnclosure) {
            fields.sawEnclosure = true;
            const QXmlStreamAttributes attributes = reader.attributes();
            fields.enclosureUrl = attributeNamed(attributes, QLatin1String("url"));
            fields.length = attributeNamed(attributes, QLatin1String("length"));
            const QString version = attributeNamed(attributes, QLatin1String("version"));
            if (fields.version.isEmpty())
                fields.version = version;
            const QString sha = attributeNamed(attributes, QLatin1String("sha256"));
            if (fields.sha256.isEmpty())
                fields.sha256 = sha;
            reader.skipCurrentElement();
        } else if (name == QLatin1String("version")) {
            fields.version = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (name == QLatin1String("sha256")) {
            fields.sha256 = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (name == QLatin1String("title") && plain) {
            fields.title = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else if (name == QLatin1String("link") && plain) {
            fields.link = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        } else {
            reader.skipCurrentElement();
        }
    }
    return fields;
}

std::optional<UpdateRelease> releaseFrom(const ItemFields& fields) {
    if (!versionParts(fields.version))
        return std::nullopt;
    UpdateRelease release;
    release.version = fields.version.trimmed();
    release.title = fields.title;
    release.fileUrl = QUrl(fields.enclosureUrl, QUrl::StrictMode);
    if (fields.enclosureUrl.isEmpty() || !release.fileUrl.isValid())
        return std::nullopt;
    if (!fields.length.isEmpty()) {
        bool ok = false;
        release.length = fields.length.toLongLong(&ok);
        if (!ok || release.length < 0)
            return std::nullopt;
    }
    if (!fields.sha256.isEmpty()) {
        const QString sha = fields.sha256.toLower();
        if (!isSha256Hex(sha))
            return std::nullopt; // a hash that cannot be checked must not pass as checked
        release.sha256 = sha.toLatin1();
    }
    const QUrl link(fields.link, QUrl::StrictMode);
    release.downloadPage = !fields.link.isEmpty() && link.isValid() ? link : release.fileUrl;
    return release;
}

} // namespace

std::optional<int> compareVersions(const QString& a, const QString& b) {
    const auto left = versionParts(a);
    const auto right = versionParts(b);
    if (!left || !right)
        return std::nullopt;
    const qsizetype count = std::max(left->size(), right->size());
    for (qsizetype i = 0; i < count; ++i) {
        const qulonglong l = i < left->size() ? left->at(i) : 0;
        const qulonglong r = i < right->size() ? right->at(i) : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

namespace updatefeed {
// The XML reader's message ends in a full stop; the caller's sentence adds its own.
QString readerError(const QXmlStreamReader& reader) {
    QString message = reader.errorString().trimmed();
    while (message.endsWith(QLatin1Char('.')))
        message.chop(1);
    return QStringLiteral("%1 (line %2)").arg(message).arg(reader.lineNumber());
}
} // namespace updatefeed

std::variant<QList<UpdateRelease>, QString> parseUpdateFeed(const QByteArray& document) {
    using updatefeed::readerError;
    if (document.trimmed().isEmpty())
        return QStringLiteral("the feed is empty");
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement())
        return readerError(reader);
    if (reader.name() != QLatin1String("rss") || !reader.namespaceUri().isEmpty())
        return QStringLiteral("it is not an RSS feed");
    if (reader.attributes().value(QLatin1String("version")) != QLatin1String("2.0"))
        return QStringLiteral("it is not an RSS 2.0 feed");

    QList<UpdateRelease> releases;
    qsizetype items = 0;
    bool sawChannel = false;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("channel") || sawChannel) {
            reader.skipCurrentElement();
            continue;
        }
        sawChannel = true;
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("item")) {
                reader.skipCurrentElement();
                continue;
            }
            ++items;
            if (auto release = releaseFrom(readItem(reader)))
                releases.append(*release);
        }
    }
    // Read to the end: a document cut short or broken after the items is not a feed either.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return readerError(reader);
    if (!sawChannel)
        return QStringLiteral("it has no channel");
    if (items > 0 && releases.isEmpty())
        return QStringLiteral("none of its items has a version and a file Quorvel can use");
    return releases;
}

std::optional<UpdateRelease> newestReleaseAfter(const QList<UpdateRelease>& releases,
                                                const QString& currentVersion) {
    std::optional<UpdateRelease> newest;
    for (const UpdateRelease& release : releases) {
        if (compareVersions(release.version, currentVersion).value_or(0) <= 0)
            continue;
        if (!newest || compareVersions(release.version, newest->version).value_or(0) > 0)
            newest = release;
    }
    return newest;
}

} // namespace quorvel
