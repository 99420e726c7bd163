#include "model/AgentSession.h"

namespace quorvel {

namespace {

// Absent and present-but-empty must hash apart, so a presence mark goes first.
size_t hashOptional(const std::optional<QString>& value, size_t seed) noexcept {
    seed = qHashMulti(seed, value.has_value());
    return value ? qHash(*value, seed) : seed;
}

} // namespace

size_t qHash(const AgentSession& session, size_t seed) noexcept {
    seed = qHashMulti(seed, session.id, session.projectPath, session.displayText, session.startedAt,
                      session.lastActive, session.state, session.provider);
    seed = hashOptional(session.customName, seed);
    seed = hashOptional(session.sessionMemoryTitle, seed);
    seed = hashOptional(session.firstUserMessage, seed);
    seed = hashOptional(session.workingDirectory, seed);
    return hashOptional(session.rolloutFilePath, seed);
}

QString claudeProjectFolderName(const QString& path) {
    QString name = path;
    for (QChar& unit : name) {
        const char16_t c = unit.unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            unit = QLatin1Char('-');
    }
    return name;
}

bool isSafePathComponent(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace quorvel
