#include "model/ReminderTarget.h"

namespace quorvel {

QString ReminderTarget::id() const {
    if (const Session* s = session())
        return QStringLiteral("session-") + s->id;
    const Issue& i = std::get<Issue>(target);
    return QStringLiteral("issue-") + i.repoFullName + QLatin1Char('-') + QString::number(i.number);
}

QString ReminderTarget::title() const {
    if (const Session* s = session())
        return s->title;
    return std::get<Issue>(target).title;
}

QString ReminderTarget::subtitle() const {
    if (const Session* s = session()) {
        if (s->branch && !s->branch->isEmpty())
            return s->projectName + QStringLiteral(" \u00B7 ") + *s->branch;
        return s->projectName;
    }
    const Issue& i = std::get<Issue>(target);
    return i.repoFullName + QStringLiteral(" #") + QString::number(i.number);
}

QMap<QString, QString> ReminderTarget::notificationUserInfo() const {
    const QString yes = QStringLiteral("true");
    if (const Session* s = session()) {
        return {{QStringLiteral("sessionId"), s->id},
                {QStringLiteral("projectPath"), s->projectPath},
                {QStringLiteral("isReminder"), yes}};
    }
    const Issue& i = std::get<Issue>(target);
    return {{QStringLiteral("repoFullName"), i.repoFullName},
            {QStringLiteral("issueNumber"), QString::number(i.number)},
            {QStringLiteral("isReminder"), yes}};
}

} // namespace quorvel
