#include "app/AppSettings.h"

#include "model/SettingsKeys.h"
#include "system/Preferences.h"

namespace quorvel {

AppSettings::AppSettings(Preferences* preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences) {}

template <typename T>
void AppSettings::assign(T& member, const T& value, void (AppSettings::*changed)(), const char* key,
                         const QVariant& stored) {
    const bool differs = !(member == value);
    member = value;
    if (differs)
        emit(this->*changed)();
    m_preferences->setValue(QLatin1String(key), stored);
}

void AppSettings::load() {
    Preferences& p = *m_preferences;
    if (p.contains(QLatin1String(kResumeInBoardKey)))
        setResumeInBoard(p.boolean(QLatin1String(kResumeInBoardKey), true));
    if (p.contains(QLatin1String(kSkipPermissionsKey)))
        setSkipPermissions(p.boolean(QLatin1String(kSkipPermissionsKey), false));

    const QString mode = p.string(QLatin1String(kProviderModeKey));
    if (mode == QLatin1String("both")) {
        setProviderMode(ProviderMode::both);
        if (const auto filter = providerFromRaw(p.string(QLatin1String(kProviderFilterKey))))
            setProviderFilter(*filter);
    } else if (mode == QLatin1String("codex")) {
        setProviderMode(ProviderMode::codex);
        setProviderFilter(Provider::codex);
    } else if (mode == QLatin1String("claude")) {
        setProviderMode(ProviderMode::claude);
        setProviderFilter(Provider::claude);
    }

    if (const auto style = enumFromRaw<ProjectIconStyle>(p.string(QLatin1String(kProjectIconStyleKey))))
        setProjectIconStyle(*style);
    setShowProjectIcons(p.boolean(QLatin1String(kProjectIconsVisibleKey), true));
    if (const auto style =
            enumFromRaw<SessionIndicatorStyle>(p.string(QLatin1String(kSessionIndicatorStyleKey))))
        setSessionIndicatorStyle(*style);

    auto storedText = [&](const char* key) -> std::optional<QString> {
        const QVariant value = p.value(QLatin1String(key));
        if (value.typeId() == QMetaType::QString)
            return value.toString();
        return std::nullopt;
    };
    if (const auto v = storedText(kBuildToolPathKey))
        setBuildToolPath(*v);
    if (const auto v = storedText(kBuildToolNameKey))
        setBuildToolName(*v);
    if (const auto v = storedText(kGitToolPathKey))
        setGitToolPath(*v);
    if (const auto v = storedText(kGitToolNameKey))
        setGitToolName(*v);
    if (const auto preset = runToolPresetFromRaw(p.string(QLatin1String(kRunToolPresetKey))))
        setRunToolPreset(*preset);
    setShowExperimentalWorktrees(false);
}

void AppSettings::setResumeInBoard(bool value) {
    assign(m_resumeInBoard, value, &AppSettings::resumeInBoardChanged, kResumeInBoardKey, value);
}
void AppSettings::setSkipPermissions(bool value) {
    assign(m_skipPermissions, value, &AppSettings::skipPermissionsChanged, kSkipPermissionsKey, value);
}
void AppSettings::setProviderMode(ProviderMode value) {
    assign(m_providerMode, value, &AppSettings::providerModeChanged, kProviderModeKey, rawValue(value));
    m_preferences->setValue(QLatin1String(kPreferredProviderModeKey), rawValue(value));
}
void AppSettings::setProviderFilter(Provider value) {
    const bool differs = m_providerFilter != value;
    m_providerFilter = value;
    if (differs)
        emit providerFilterChanged();
    // Only a choice between both agents is the user's to keep.
    if (m_providerMode == ProviderMode::both)
        m_preferences->setValue(QLatin1String(kProviderFilterKey), rawValue(value));
}
void AppSettings::setSessionIndicatorStyle(SessionIndicatorStyle value) {
    assign(m_sessionIndicatorStyle, value, &AppSettings::sessionIndicatorStyleChanged,
           kSessionIndicatorStyleKey, rawValue(value));
}
void AppSettings::setProjectIconStyle(ProjectIconStyle value) {
    assign(m_projectIconStyle, value, &AppSettings::projectIconStyleChanged, kProjectIconStyleKey,
           rawValue(value));
    emit projectIconSettingsAssigned();
}
void AppSettings::setShowProjectIcons(bool value) {
    assign(m_showProjectIcons, value, &AppSettings::showProjectIconsChanged, kProjectIconsVisibleKey, value);
    emit projectIconSettingsAssigned();
}
void AppSettings::setBuildToolPath(const QString& value) {
    assign(m_buildToolPath, value, &AppSettings::buildToolPathChanged, kBuildToolPathKey, value);
}
void AppSettings::setBuildToolName(const QString& value) {
    assign(m_buildToolName, value, &AppSettings::buildToolNameChanged, kBuildToolNameKey, value);
}
void AppSettings::setGitToolPath(const QString& value) {
    assign(m_gitToolPath, value, &AppSettings::gitToolPathChanged, kGitToolPathKey, value);
}
void AppSettings::setGitToolName(const QString& value) {
    assign(m_gitToolName, value, &AppSettings::gitToolNameChanged, kGitToolNameKey, value);
}
void AppSettings::setRunToolPreset(RunToolPreset value) {
    assign(m_runToolPreset, value, &AppSettings::runToolPresetChanged, kRunToolPresetKey, rawValue(value));
}
void AppSettings::setShowExperimentalWorktrees(bool value) {
    assign(m_showExperimentalWorktrees, value, &AppSettings::showExperimentalWorktreesChanged,
           kShowExperimentalWorktreesKey, value);
}

} // namespace quorvel
