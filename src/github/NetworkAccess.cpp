#include "github/NetworkAccess.h"

#include "github/GitHubError.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <memory>

#include <zlib.h>

namespace quorvel {

bool HttpReply::hasHeader(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray HttpReply::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

namespace networkaccess {
namespace {

HttpLimits& limitsValue() {
    static HttpLimits limits;
    return limits;
}

// Why the client ended a request itself.
enum class Ending { none, silence, total, tooLarge };

struct Watch {
    Ending ending = Ending::none;
};

QString seconds(std::chrono::milliseconds duration) {
    return QString::number(double(duration.count()) / 1000.0);
}

// Failures that happen before the request is written: GitHub cannot have seen it.
bool certainlyNotSent(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::InsecureRedirectError:
        return true;
    default:
        return false;
    }
}

// A failure of the connection rather than an HTTP status Qt maps to an error (404, 400…).
bool isConnectionFailure(QNetworkReply::NetworkError error) {
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ProtocolFailure;
}

enum class Inflated { whole, cutShort, corrupt, tooLarge };

// The body of a reply sent with Content-Encoding gzip or deflate. Qt would decompress it itself,
// but it takes a compressed stream that stops early for a whole one; zlib tells.
Inflated inflate(const QByteArray& compressed, qint64 maxBytes, QByteArray* out) {
    z_stream stream{};
    // 32 + MAX_WBITS: a gzip or a zlib header, found out from the data.
    if (inflateInit2(&stream, 32 + MAX_WBITS) != Z_OK)
        return Inflated::corrupt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    out->clear();
    char chunk[64 * 1024];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = ::inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            break;
        out->append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        if (out->size() > maxBytes) {
            inflateEnd(&stream);
            return Inflated::tooLarge;
        }
        // No progress with input left cannot happen; with none left the stream stopped early.
        if (status == Z_BUF_ERROR)
            break;
    }
    inflateEnd(&stream);
    if (status == Z_STREAM_END)
        return Inflated::whole;
    return status == Z_BUF_ERROR ? Inflated::cutShort : Inflated::corrupt;
}

} // namespace
} // namespace networkaccess

HttpLimits httpLimits() {
    return networkaccess::limitsValue();
}

void setHttpLimits(const HttpLimits& limits) {
    networkaccess::limitsValue() = limits;
}

QCoro::Task<HttpReply> sendHttpRequest(QNetworkRequest request, QByteArray verb, QByteArray body,
                                       HttpLimits limits) {
    using networkaccess::Ending;
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Asked for by us, so Qt leaves the body as it came and the checks below see it whole.
    if (!request.hasRawHeader("Accept-Encoding"))
        request.setRawHeader("Accept-Encoding", "gzip, deflate");
    QNetworkAccessManager* manager = sharedNetworkAccessManager();
    QPointer<QNetworkReply> reply = body.isNull() && verb != "POST" && verb != "PATCH"
                                        ? manager->sendCustomRequest(request, verb)
                                        : manager->sendCustomRequest(request, verb, body);
    // Our own watches instead of the request's transfer timeout, which ends the reply as "Operation
    // canceled", the same as an abort, and only on silence: a server that trickles a byte now and
    // then would hold the request for ever.
    auto watch = std::make_shared<networkaccess::Watch>();
    const auto end = [watch, reply](Ending why) {
        if (watch->ending != Ending::none || !reply)
            return;
        watch->ending = why;
        reply->abort();
    };
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setInterval(limits.silence);
    QTimer overall;
    overall.setSingleShot(true);
    overall.setInterval(limits.total);
    QObject::connect(&quiet, &QTimer::timeout, reply.data(), [end] { end(Ending::silence); });
    QObject::connect(&overall, &QTimer::timeout, reply.data(), [end] { end(Ending::total); });
    QTimer* quietTimer = &quiet;
    const qint64 maxBytes = limits.maxReplyBytes;
    QObject::connect(reply.data(), &QNetworkReply::uploadProgress, &quiet, qOverload<>(&QTimer::start));
    QObject::connect(reply.data(), &QNetworkReply::downloadProgress, &quiet,
                     [quietTimer, end, maxBytes](qint64 received, qint64) {
                         quietTimer->start();
                         if (received > maxBytes)
                             end(Ending::tooLarge);
                     });
    // A declared length past the limit is refused before its body is read.
    QObject::connect(
        reply.data(), &QNetworkReply::metaDataChanged, &quiet, [quietTimer, end, maxBytes, reply] {
            quietTimer->start();
            const QVariant length = reply ? reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
            if (length.isValid() && length.toLongLong() > maxBytes)
                end(Ending::tooLarge);
        });
    quiet.start();
    overall.start();
    co_await reply.data();
    quiet.stop();
    overall.stop();
    // The manager goes away with the application; its replies go with it.
    if (!reply)
        throw NetworkError(QNetworkReply::OperationCanceledError,
                           QStringLiteral("The request was cancelled."), true);
    reply->deleteLater();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    switch (watch->ending) {
    case Ending::silence:
        throw NetworkError(
            QNetworkReply::TimeoutError,
            status.isValid()
                ? QStringLiteral("The request timed out: GitHub sent nothing more for %1 seconds.")
                      .arg(networkaccess::seconds(limits.silence))
                : QStringLiteral("The request timed out: GitHub did not answer within %1 seconds.")
                      .arg(networkaccess::seconds(limits.silence)),
            true);
    case Ending::total:
        throw NetworkError(QNetworkReply::TimeoutError,
                           QStringLiteral("The request timed out: GitHub's reply was not complete after %1 "
                                          "seconds.")
                               .arg(networkaccess::seconds(limits.total)),
                           true);
    case Ending::tooLarge:
        throw NetworkError(QNetworkReply::UnknownContentError,
                           QStringLiteral("GitHub's reply is larger than %1 MB; it was not read.")
                               .arg(double(limits.maxReplyBytes) / (1024.0 * 1024.0)),
                           true);
    case Ending::none:
        break;
    }
    const QNetworkReply::NetworkError error = reply->error();
    if (!status.isValid())
        throw NetworkError(error, reply->errorString(), !networkaccess::certainlyNotSent(error));
    // The status line came but the body did not arrive whole: what there is would only fail to
    // decode, which would blame GitHub's data for a broken connection.
    const QByteArray received = reply->readAll();
    // Qt ends a reply whose connection closed early as if it were whole: the declared length tells.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    bool cutShort = length.isValid() && received.size() < length.toLongLong();
    QByteArray replyBody = received;
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!cutShort && !networkaccess::isConnectionFailure(error) && !received.isEmpty() &&
        (encoding == "gzip" || encoding == "deflate" || encoding == "x-gzip")) {
        switch (networkaccess::inflate(received, limits.maxReplyBytes, &replyBody)) {
        case networkaccess::Inflated::whole:
            break;
        case networkaccess::Inflated::cutShort:
            cutShort = true;
            break;
        case networkaccess::Inflated::tooLarge:
            throw NetworkError(QNetworkReply::UnknownContentError,
                               QStringLiteral("GitHub's reply is larger than %1 MB; it was not read.")
                                   .arg(double(limits.maxReplyBytes) / (1024.0 * 1024.0)),
                               true);
        case networkaccess::Inflated::corrupt:
            throw NetworkError(QNetworkReply::UnknownContentError,
                               QStringLiteral("GitHub's reply could not be decompressed."), true);
        }
    }
    if (networkaccess::isConnectionFailure(error) || cutShort)
        throw NetworkError(
            cutShort && error == QNetworkReply::NoError ? QNetworkReply::RemoteHostClosedError : error,
            QStringLiteral("The connection to GitHub broke before the whole reply arrived."), true);
    HttpReply result;
    result.status = status.toInt();
    result.body = replyBody;
    result.headers = reply->rawHeaderPairs();
    co_return result;
}

QCoro::Task<HttpReply> sendHttpRequest(QNetworkRequest request, QByteArray verb, QByteArray body) {
    return sendHttpRequest(std::move(request), std::move(verb), std::move(body), httpLimits());
}

} // namespace quorvel
