#include "app/UpdaterBridge.h"

#include "system/AtomicFileWrite.h"
#include "system/Preferences.h"
#include "system/SharedNetwork.h"
#include "system/StartTask.h"

#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>

namespace quorvel {

namespace {

constexpr int kFeedTimeoutMs = 30 * 1000;
constexpr int kDownloadStallMs = 60 * 1000;
constexpr qint64 kLargestFeed = 4 * 1024 * 1024;
constexpr auto kRefusedRedirect = "quorvelRefusedRedirect";

QNetworkReply* getFollowingSafeRedirects(const QUrl& url, int timeoutMs) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Quorvel/%1").arg(UpdaterBridge::buildVersion()));
    QNetworkReply* reply = sharedNetworkAccessManager()->get(request);
    // Release files often sit behind a redirect; it is followed only to another safe address.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (isHttpsOrLoopbackUrl(target)) {
            emit reply->redirectAllowed();
            return;
        }
        reply->setProperty(kRefusedRedirect, target.toString(QUrl::RemoveUserInfo));
        reply->abort();
    });
    return reply;
}

// Why a finished request brought nothing usable, or empty when it answered 200.
QString requestFailure(QNetworkReply* reply) {
    const QString refused = reply->property(kRefusedRedirect).toString();
    if (!refused.isEmpty())
        return QStringLiteral("the server sent Quorvel on to %1, which is not a secure address").arg(refused);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        return QStringLiteral("the server answered with status %1").arg(status.toInt());
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    if (!status.isValid())
        return QStringLiteral("the server did not answer");
    return {};
}

QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex());
}

// "Quorvel-1.2.tar.gz" → "Quorvel-1.2 (2).tar.gz".
QString numberedName(const QString& name, int number) {
    static const QStringList doubleSuffixes = {QStringLiteral(".tar.gz"), QStringLiteral(".tar.xz"),
                                               QStringLiteral(".tar.bz2"), QStringLiteral(".tar.zst")};
    qsizetype split = -1;
    for (const QString& suffix : doubleSuffixes)
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            split = name.size() - suffix.size();
    if (split < 0) {
        split = name.lastIndexOf(QLatin1Char('.'));
        if (split <= 0)
            split = name.size();
    }
    return name.left(split) + QStringLiteral(" (%1)").arg(number) + name.mid(split);
}

bool fileMatches(const QString& path, const UpdateRelease& release) {
    QFile file(path);
    if (release.sha256.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    if (release.length > 0 && file.size() != release.length)
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hex(hash.result()).toLatin1() == release.sha256;
}

} // namespace

UpdaterBridge::UpdaterBridge(Preferences* preferences, Options options, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_feedUrl(options.feedUrl ? *options.feedUrl : configuredFeedUrl())
    , m_feedRefusal(options.feedUrl ? QString() : configuredFeedRefusal())
    , m_currentVersion(options.currentVersion.isEmpty() ? buildVersion() : options.currentVersion)
    , m_downloadFolder(options.downloadFolder)
    , m_clock(std::move(options.clock))
    , m_wake(new QTimer(this)) {
    if (!m_feedUrl.isEmpty() && !isHttpsOrLoopbackUrl(m_feedUrl)) {
        qWarning("The update feed is ignored: only https, or http to this computer, is accepted");
        m_feedUrl = QUrl();
        m_feedRefusal = QStringLiteral("The update feed address was refused: only an https address, or http "
                                       "to this computer, is accepted.");
    }
    m_wake->setInterval(options.wakeIntervalMs);
    connect(m_wake, &QTimer::timeout, this, &UpdaterBridge::checkIfDue);
    updateCanCheck();
    restoreLastResult();
    armSchedule();
}

void UpdaterBridge::restoreLastResult() {
    if (!hasFeed() || !lastUpdateCheckDate())
        return;
    const QVariant stored = m_preferences->value(QLatin1String(kLastUpdateCheckResultKey));
    if (stored.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap result = stored.toMap();
    if (result.isEmpty()) {
        m_phase = Phase::upToDate;
        return;
    }
    UpdateRelease release;
    release.version = result.value(QStringLiteral("version")).toString();
    release.title = result.value(QStringLiteral("title")).toString();
    release.downloadPage = QUrl(result.value(QStringLiteral("page")).toString(), QUrl::StrictMode);
    // Installed since: the release is no longer news.
    if (compareVersions(release.version, m_currentVersion).value_or(0) <= 0)
        return;
    m_release = release;
    m_phase = Phase::available;
}

// A request still running finishes on its own and then finds the updater gone.
UpdaterBridge::~UpdaterBridge() = default;

namespace {
struct ConfiguredFeed {
    QUrl url;
    QString refusal;
};
const ConfiguredFeed& configuredFeed() {
    static const ConfiguredFeed feed = [] {
        ConfiguredFeed result;
        result.url = UpdaterBridge::feedUrlFrom(QString::fromUtf8(QUORVEL_UPDATE_FEED_URL),
                                                QProcessEnvironment::systemEnvironment(), &result.refusal);
        return result;
    }();
    return feed;
}
} // namespace

QUrl UpdaterBridge::configuredFeedUrl() {
    return configuredFeed().url;
}

QString UpdaterBridge::configuredFeedRefusal() {
    return configuredFeed().refusal;
}

QUrl UpdaterBridge::feedUrlFrom(const QString& builtIn, const QProcessEnvironment& environment,
                                QString* refusal) {
    const QString override = environment.value(QStringLiteral("QUORVEL_UPDATE_FEED_URL")).trimmed();
    const QString chosen = override.isEmpty() ? builtIn.trimmed() : override;
    if (chosen.isEmpty())
        return {};
    const QUrl url(chosen, QUrl::StrictMode);
    if (!isHttpsOrLoopbackUrl(url)) {
        qWarning("QUORVEL_UPDATE_FEED_URL ignored: only https, or http to this computer, is accepted");
        if (refusal)
            *refusal = QStringLiteral("The update feed address %1 was refused: only an https address, or "
                                      "http to this computer, is accepted.")
                           .arg(override.isEmpty() ? QStringLiteral("of this build")
                                                   : QStringLiteral("in QUORVEL_UPDATE_FEED_URL"));
        return {};
    }
    return url;
}

QString UpdaterBridge::buildVersion() {
    return QStringLiteral(QUORVEL_VERSION);
}

QDateTime UpdaterBridge::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

std::optional<QDateTime> UpdaterBridge::lastUpdateCheckDate() const {
    const QDateTime date =
        QDateTime::fromString(m_preferences->string(QLatin1String(kLastUpdateCheckKey)), Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool UpdaterBridge::automaticallyChecksForUpdates() const {
    return m_preferences->boolean(QLatin1String(kAutomaticUpdateChecksKey), false);
}

void UpdaterBridge::setAutomaticallyChecksForUpdates(bool enabled) {
    m_preferences->setValue(QLatin1String(kAutomaticUpdateChecksKey), enabled);
    armSchedule();
}

bool UpdaterBridge::automaticallyDownloadsUpdates() const {
    return m_preferences->boolean(QLatin1String(kAutomaticUpdateDownloadsKey), false);
}

void UpdaterBridge::setAutomaticallyDownloadsUpdates(bool enabled) {
    m_preferences->setValue(QLatin1String(kAutomaticUpdateDownloadsKey), enabled);
}

// A steady timer stops while the computer sleeps; comparing against the wall clock at every wake
// of this one catches a day that passed meanwhile.
void UpdaterBridge::armSchedule() {
    if (hasFeed() && automaticallyChecksForUpdates())
        m_wake->start();
    else
        m_wake->stop();
}

void UpdaterBridge::checkIfDue() {
    if (!hasFeed() || m_busy || !automaticallyChecksForUpdates())
        return;
    const auto last = lastUpdateCheckDate();
    if (last && last->secsTo(now()) < kCheckIntervalSeconds && *last <= now())
        return;
    startTask(this, "check for updates", check(false));
}

void UpdaterBridge::checkForUpdates() {
    if (!m_canCheck)
        return;
    startTask(this, "check for updates", check(true));
}

QCoro::Task<> UpdaterBridge::runCheck() {
    if (!hasFeed() || m_busy)
        co_return;
    co_await check(true);
}

void UpdaterBridge::updateCanCheck() {
    const bool value = hasFeed() && !m_busy;
    if (value == m_canCheck)
        return;
    m_canCheck = value;
    emit canCheckForUpdatesChanged();
}

void UpdaterBridge::setPhase(Phase phase) {
    m_phase = phase;
    emit stateChanged();
}

void UpdaterBridge::fail(const QString& reason) {
    m_failure = reason;
    setPhase(Phase::failed);
}

QCoro::Task<> UpdaterBridge::check(bool userInitiated) {
    QPointer<UpdaterBridge> self(this);
    m_busy = true;
    updateCanCheck();
    m_release.reset();
    m_downloadedFile.clear();
    m_failure.clear();
    setPhase(Phase::checking);

    const Fetched fetched = co_await fetchFeed();
    if (!self)
        co_return;
    m_preferences->setValue(QLatin1String(kLastUpdateCheckKey), now().toUTC().toString(Qt::ISODateWithMs));
    emit lastUpdateCheckDateChanged();
    std::optional<UpdateRelease> newer;
    if (!fetched.failure.isEmpty()) {
        fail(QStringLiteral("Could not check for updates: %1.").arg(fetched.failure));
    } else {
        const auto parsed = parseUpdateFeed(fetched.body);
        if (const auto* reason = std::get_if<QString>(&parsed)) {
            fail(QStringLiteral("The update feed could not be read: %1.").arg(*reason));
        } else {
            newer = newestReleaseAfter(std::get<QList<UpdateRelease>>(parsed), m_currentVersion);
            m_release = newer;
            QVariantMap result;
            if (newer)
                result = {{QStringLiteral("version"), newer->version},
                          {QStringLiteral("title"), newer->title},
                          {QStringLiteral("page"), newer->downloadPage.toString()}};
            m_preferences->setValue(QLatin1String(kLastUpdateCheckResultKey), result);
            setPhase(newer ? Phase::available : Phase::upToDate);
        }
    }
    if (newer && automaticallyDownloadsUpdates()) {
        co_await download(*newer);
        if (!self)
            co_return;
    }
    m_busy = false;
    updateCanCheck();
    if (newer && !userInitiated)
        emit updateFoundByItself();
}

QCoro::Task<UpdaterBridge::Fetched> UpdaterBridge::fetchFeed() {
    QPointer<UpdaterBridge> self(this);
    QPointer<QNetworkReply> reply = getFollowingSafeRedirects(m_feedUrl, kFeedTimeoutMs);
    co_await reply.data();
    Fetched fetched;
    if (!reply || !self) {
        fetched.failure = QStringLiteral("the request was cancelled");
        co_return fetched;
    }
    reply->deleteLater();
    fetched.failure = requestFailure(reply);
    if (fetched.failure.isEmpty()) {
        fetched.body = reply->read(kLargestFeed + 1);
        if (fetched.body.size() > kLargestFeed)
            fetched.failure = QStringLiteral("the feed is larger than a release feed can be");
    }
    co_return fetched;
}

QString UpdaterBridge::destinationFor(const UpdateRelease& release, bool* alreadyThere) const {
    QString name = QFileInfo(release.fileUrl.path()).fileName();
    name.remove(QLatin1Char('\\'));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("Quorvel-%1").arg(release.version);
    const QString folder = m_downloadFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                               : m_downloadFolder;
    const QDir dir(folder);
    *alreadyThere = false;
    QString path = dir.filePath(name);
    for (int number = 2; QFileInfo::exists(path); ++number) {
        // The same file from an earlier check is used again rather than fetched twice.
        if (fileMatches(path, release)) {
            *alreadyThere = true;
            return path;
        }
        path = dir.filePath(numberedName(name, number));
    }
    return path;
}

QCoro::Task<> UpdaterBridge::download(UpdateRelease release) {
    QPointer<UpdaterBridge> self(this);
    const auto failDownload = [this, &release](const QString& reason) {
        fail(QStringLiteral("Quorvel %1 could not be downloaded: %2.").arg(release.version, reason));
    };
    if (!isHttpsOrLoopbackUrl(release.fileUrl)) {
        failDownload(QStringLiteral("its address is not a secure (https) address"));
        co_return;
    }
    bool alreadyThere = false;
    const QString path = destinationFor(release, &alreadyThere);
    if (alreadyThere) {
        m_downloadedFile = path;
        setPhase(Phase::downloaded);
        co_return;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        failDownload(QStringLiteral("the folder %1 could not be made").arg(QFileInfo(path).absolutePath()));
        co_return;
    }
    // Written beside its final name and put in place only once checked: a file that fails the
    // check never appears under that name, and its partial copy is removed.
    AtomicFileWriter file(path);
    if (const auto failure = file.open()) {
        failDownload(*failure);
        co_return;
    }
    setPhase(Phase::downloading);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 received = 0;
    QString streamFailure;
    QPointer<QNetworkReply> reply = getFollowingSafeRedirects(release.fileUrl, kDownloadStallMs);
    connect(reply, &QNetworkReply::readyRead, reply, [&, raw = reply.data()] {
        const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() != 200)
            return; // a redirect's or an error page's body is not the file
        const QByteArray chunk = raw->readAll();
        received += chunk.size();
        if (release.length > 0 && received > release.length) {
            streamFailure =
                QStringLiteral("the file is larger than the feed says (%1 bytes)").arg(release.length);
            raw->abort();
            return;
        }
        hash.addData(chunk);
        if (!file.write(chunk)) {
            streamFailure = file.writeFailure();
            raw->abort();
        }
    });
    co_await reply.data();
    if (!reply || !self)
        co_return; // the partial copy goes with `file`
    reply->deleteLater();
    QString failure = streamFailure.isEmpty() ? requestFailure(reply) : streamFailure;
    if (failure.isEmpty()) {
        if (release.length > 0 && received != release.length)
            failure =
                QStringLiteral("it has %1 bytes where the feed says %2").arg(received).arg(release.length);
        else if (!release.sha256.isEmpty() && hex(hash.result()).toLatin1() != release.sha256)
            failure = QStringLiteral("its SHA-256 checksum does not match the feed's, so it was deleted");
    }
    if (!failure.isEmpty()) {
        failDownload(failure); // the partial copy goes with `file`
        co_return;
    }
    if (const auto commitFailure = file.commit()) {
        failDownload(commitFailure->message);
        co_return;
    }
    m_downloadedFile = path;
    setPhase(Phase::downloaded);
}

bool UpdaterBridge::openDownloadPage() const {
    if (!m_release || !isHttpsOrLoopbackUrl(m_release->downloadPage))
        return false;
    return QDesktopServices::openUrl(m_release->downloadPage);
}

} // namespace quorvel
