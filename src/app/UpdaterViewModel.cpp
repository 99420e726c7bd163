#include "app/UpdaterViewModel.h"

#include <QPointer>

namespace quorvel {

UpdaterViewModel::UpdaterViewModel(Preferences* preferences, UpdaterBridge::Options options, QObject* parent)
    : QObject(parent)
    , m_updater(new UpdaterBridge(preferences, std::move(options), this)) {
    applyCanCheck(m_updater->canCheckForUpdates());
    QPointer<UpdaterViewModel> self(this);
    connect(m_updater, &UpdaterBridge::canCheckForUpdatesChanged, this, [self] {
        if (self)
            self->applyCanCheck(self->m_updater->canCheckForUpdates());
    });
}

std::optional<QString> UpdaterViewModel::unavailableReason() const {
    if (m_updater->hasFeed())
        return std::nullopt;
    if (const QString refusal = m_updater->feedRefusal(); !refusal.isEmpty())
        return refusal;
    return QStringLiteral("Checking for updates is not available in this build of Quorvel.");
}

void UpdaterViewModel::applyCanCheck(bool value) {
    if (value == m_canCheckForUpdates)
        return;
    m_canCheckForUpdates = value;
    emit canCheckForUpdatesChanged();
}

} // namespace quorvel
