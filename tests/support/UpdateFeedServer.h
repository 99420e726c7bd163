#pragma once

#include "support/GitHubTestServer.h"

#include <QCryptographicHash>
#include <QString>
#include <QUrl>

namespace quorvel::test {

// A release feed and its files on the loopback test server: "/feed.xml" lists what was published.
class UpdateFeedServer {
public:
    struct Item {
        QString version;
        QByteArray file;        // served at "/download/Quorvel-<version>.tar.gz"
        QByteArray sha256 = {}; // empty: the file's own; "-": none given
        qint64 length = -1;     // -1: the file's own size
    };

    QUrl feedUrl() const { return url(QStringLiteral("/feed.xml")); }
    QUrl url(const QString& path) const { return QUrl(server.url().toString() + path); }
    static QString fileName(const QString& version) {
        return QStringLiteral("Quorvel-%1.tar.gz").arg(version);
    }

    void publish(const QList<Item>& items) {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<rss version=\"2.0\" xmlns:q=\"https://quorvel.example/xml/update\">\n"
                         "<channel><title>Quorvel</title>\n";
        for (const Item& item : items) {
            const QString path = QStringLiteral("/download/") + fileName(item.version);
            const QByteArray sha =
                item.sha256.isEmpty()
                    ? QCryptographicHash::hash(item.file, QCryptographicHash::Sha256).toHex()
                    : item.sha256;
            const qint64 length = item.length < 0 ? item.file.size() : item.length;
            xml += "<item><title>Quorvel " + item.version.toUtf8() + "</title><link>" +
                   url(QStringLiteral("/releases/") + item.version).toEncoded() + "</link>" + "<q:version>" +
                   item.version.toUtf8() + "</q:version>" + "<enclosure url=\"" + url(path).toEncoded() +
                   "\" length=\"" + QByteArray::number(length) + "\" type=\"application/gzip\"" +
                   (sha == "-" ? QByteArray() : " q:sha256=\"" + sha + "\"") + "/></item>\n";
            server.replaceReply("GET", path.toUtf8(),
                                CannedReply::raw(200, item.file, "application/octet-stream"));
        }
        xml += "</channel></rss>\n";
        serveFeed(xml);
    }
    void serveFeed(const QByteArray& document, int status = 200) {
        server.replaceReply("GET", "/feed.xml", CannedReply::raw(status, document, "application/rss+xml"));
    }
    int feedRequests() const { return int(server.requestsTo("GET", "/feed.xml").size()); }

    GitHubTestServer server;
};

} // namespace quorvel::test
