#include "sessions/NotificationCenter.h"

#include "model/DisplayText.h"
#include "system/HomeDirectory.h"

#include "system/AtomicFileWrite.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <algorithm>

namespace quorvel {

namespace {

const QString kInterface = QString::fromLatin1(NotificationCenter::kServiceName);

// Longest wait between two looks at the clock: a suspended machine stops the timer's count, so
// a fire date that passed during the sleep is noticed at most this long after waking.
constexpr qint64 kLongestWaitMs = 30'000;

QString composedBody(const NotificationContent& content, bool markup) {
    // Each line isolated, so direction controls in a title or agent text cannot reorder the rest.
    QStringList lines;
    if (!content.subtitle.isEmpty())
        lines.append(isolatedLine(content.subtitle));
    if (!content.body.isEmpty())
        for (const QString& line : QString(content.body)
                                       .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                       .split(QLatin1Char('\n')))
            lines.append(isolatedLine(line));
    QString body = lines.join(QLatin1Char('\n'));
    // Servers that render markup would read tags and entities in session titles or agent text.
    return markup ? body.toHtmlEscaped() : body;
}

} // namespace

NotificationCenter::NotificationCenter(QObject* parent)
    : NotificationCenter(QDBusConnection::sessionBus(), defaultPendingFilePath(), parent) {}

NotificationCenter::NotificationCenter(const QDBusConnection& bus, const QString& pendingFilePath,
                                       QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_pendingFilePath(pendingFilePath)
    , m_clock([] { return QDateTime::currentDateTime(); }) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NotificationCenter::deliverDueRequests);

    // Naming the service makes QtDBus pass on only signals sent by the connection that owns the
    // name, so another program on the bus cannot fake a click on "Resume in Terminal".
    const QString service = QString::fromLatin1(kServiceName);
    const QString path = QString::fromLatin1(kObjectPath);
    m_bus.connect(service, path, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
    m_bus.connect(service, path, kInterface, QStringLiteral("ActivationToken"), this,
                  SLOT(onActivationToken(uint, QString)));

    // A new server (restarted, or started after the app) has its own capabilities and ids.
    m_serviceWatcher =
        new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] {
        m_capabilities.reset();
        m_capabilitiesRequested = false;
        m_shown.clear();
        m_idByIdentifier.clear();
        m_activationTokens.clear();
    });

    loadPending();
    // Reminders that fell due while the app was not running are shown once the app is up.
    QTimer::singleShot(0, this, &NotificationCenter::deliverDueRequests);
}

NotificationCenter::~NotificationCenter() = default;

QString NotificationCenter::defaultPendingFilePath() {
    return appDataDirectory() + QStringLiteral("/scheduled-notifications.json");
}

QDateTime NotificationCenter::now() const {
    return m_clock();
}

void NotificationCenter::setClock(std::function<QDateTime()> clock) {
    m_clock = std::move(clock);
    scheduleTimer();
}

void NotificationCenter::setNotificationCategories(const QList<NotificationCategory>& categories) {
    m_categories = categories;
}

const NotificationCategory* NotificationCenter::category(const QString& identifier) const {
    for (const NotificationCategory& candidate : m_categories) {
        if (candidate.identifier == identifier)
            return &candidate;
    }
    return nullptr;
}

void NotificationCenter::add(const NotificationRequest& request) {
    if (!request.fireDate || *request.fireDate <= now()) {
        post(request);
        return;
    }
    m_pending.removeIf([&](const NotificationRequest& r) { return r.identifier == request.identifier; });
    m_pending.append(request);
    savePending();
    scheduleTimer();
}

void NotificationCenter::deliverDueRequests() {
    const QDateTime current = now();
    QList<NotificationRequest> due;
    m_pending.removeIf([&](const NotificationRequest& r) {
        if (r.fireDate && *r.fireDate > current)
            return false;
        due.append(r);
        return true;
    });
    if (!due.isEmpty()) {
        savePending();
        std::stable_sort(due.begin(), due.end(),
                         [](const NotificationRequest& a, const NotificationRequest& b) {
                             return a.fireDate.value_or(QDateTime()) < b.fireDate.value_or(QDateTime());
                         });
        for (const NotificationRequest& request : due)
            post(request);
    }
    scheduleTimer();
}

void NotificationCenter::scheduleTimer() {
    if (m_pending.isEmpty()) {
        m_timer.stop();
        return;
    }
    QDateTime earliest = *m_pending.first().fireDate;
    for (const NotificationRequest& request : m_pending)
        earliest = std::min(earliest, *request.fireDate);
    const qint64 wait = std::clamp<qint64>(now().msecsTo(earliest), 0, kLongestWaitMs);
    m_timer.start(std::chrono::milliseconds(wait));
}

void NotificationCenter::loadPending() {
    QFile file(m_pendingFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    QList<NotificationRequest> loaded;
    bool intact = document.isArray();
    const QJsonArray values = document.array();
    for (const QJsonValue& value : values) {
        const auto request =
            value.isObject() ? NotificationRequest::fromJson(value.toObject()) : std::nullopt;
        if (!request || !request->fireDate) {
            intact = false;
            break;
        }
        loaded.append(*request);
    }
    if (!intact) {
        // Kept aside rather than overwritten by an empty list: the reminders can still be recovered.
        const QString aside = m_pendingFilePath + QStringLiteral(".unreadable");
        QFile::remove(aside);
        QFile::rename(m_pendingFilePath, aside);
        return;
    }
    m_pending = loaded;
}

void NotificationCenter::savePending() const {
    QJsonArray array;
    for (const NotificationRequest& request : m_pending)
        array.append(request.toJson());
    QDir().mkpath(QFileInfo(m_pendingFilePath).absolutePath());
    // A failed write keeps the reminders saved before; the ones in memory still fire while the app runs.
    if (const auto failure =
            writeFileAtomically(m_pendingFilePath, QJsonDocument(array).toJson(QJsonDocument::Compact)))
        qWarning("Scheduled reminders could not be saved to %s: %s", qUtf8Printable(m_pendingFilePath),
                 qUtf8Printable(*failure));
}

void NotificationCenter::requestCapabilities() {
    if (m_capabilitiesRequested)
        return;
    m_capabilitiesRequested = true;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kServiceName), QString::fromLatin1(kObjectPath),
                                       kInterface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QStringList> reply = *finished;
        // No server yet: post anyway (the calls fail quietly), as plain text.
        m_capabilities = reply.isValid() ? reply.value() : QStringList{};
        const QList<NotificationRequest> waiting = std::exchange(m_waitingForCapabilities, {});
        for (const NotificationRequest& request : waiting)
            sendNotify(request);
    });
}

void NotificationCenter::post(const NotificationRequest& request) {
    if (!m_capabilities) {
        m_waitingForCapabilities.append(request);
        requestCapabilities();
        return;
    }
    sendNotify(request);
}

void NotificationCenter::sendNotify(const NotificationRequest& request) {
    const bool markup = m_capabilities && m_capabilities->contains(QStringLiteral("body-markup"));
    QStringList actions{QString::fromLatin1(kDefaultActionIdentifier), QString()};
    if (const NotificationCategory* known = category(request.content.categoryIdentifier)) {
        for (const NotificationAction& action : known->actions)
            actions << action.identifier << action.title;
    }
    QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("com.tavrik.Quorvel")}};
    if (request.content.defaultSound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true); // the app plays the sound itself
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kServiceName), QString::fromLatin1(kObjectPath),
                                       kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Quorvel") << m_idByIdentifier.value(request.identifier, 0u)
         << QStringLiteral("com.tavrik.Quorvel") << isolatedLine(request.content.title)
         << composedBody(request.content, markup) << actions << hints << -1;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (!reply.isValid())
                    return; // refused or no server: not reported, as with any platform refusal
                const uint id = reply.value();
                if (const uint previous = m_idByIdentifier.value(request.identifier, 0);
                    previous && previous != id)
                    m_shown.remove(previous);
                m_shown.insert(id, request);
                m_idByIdentifier.insert(request.identifier, id);
            });
}

void NotificationCenter::askWhetherServerAnswers(QObject* context, std::function<void(bool)> answered,
                                                 int timeoutMs) {
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kServiceName), QString::fromLatin1(kObjectPath),
                                       kInterface, QStringLiteral("GetServerInformation"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, timeoutMs), this);
    QPointer<QObject> guard(context);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [guard, answered = std::move(answered)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const bool answers = !finished->isError();
                if (guard)
                    answered(answers);
            });
}

void NotificationCenter::onActionInvoked(uint id, const QString& actionKey) {
    const auto shown = m_shown.constFind(id);
    if (shown == m_shown.constEnd())
        return; // not one of ours
    NotificationResponse response;
    response.request = shown.value();
    response.actionIdentifier = actionKey;
    if (actionKey == QLatin1String(kDefaultActionIdentifier)) {
        response.foreground = true;
    } else {
        const NotificationCategory* known = category(response.request.content.categoryIdentifier);
        const auto action =
            known ? std::find_if(known->actions.cbegin(), known->actions.cend(),
                                 [&](const NotificationAction& a) { return a.identifier == actionKey; })
                  : QList<NotificationAction>::const_iterator();
        if (!known || action == known->actions.cend())
            return; // an action this notification never offered
        response.foreground = action->foreground;
    }
    response.activationToken = m_activationTokens.take(id);
    emit responseReceived(response);
}

void NotificationCenter::onNotificationClosed(uint id, uint /*reason*/) {
    const auto shown = m_shown.find(id);
    if (shown == m_shown.end())
        return;
    if (m_idByIdentifier.value(shown->identifier) == id)
        m_idByIdentifier.remove(shown->identifier);
    m_shown.erase(shown);
    m_activationTokens.remove(id);
}

void NotificationCenter::onActivationToken(uint id, const QString& token) {
    if (m_shown.contains(id))
        m_activationTokens.insert(id, token);
}

} // namespace quorvel
