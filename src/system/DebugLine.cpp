#include "system/DebugLine.h"

#include "system/LogText.h"

#include <QLoggingCategory>
#include <QMutex>

#include <map>
#include <memory>

namespace quorvel {

namespace {

DebugLineObserver& observerSlot() {
    static DebugLineObserver observer;
    return observer;
}

// The tag in brackets a line starts with, past any mark before it ("🔵 [ResolveLinks] …").
QByteArray tagOf(const QString& line) {
    const qsizetype open = line.indexOf(QLatin1Char('['));
    if (open < 0 || open > 4)
        return {};
    const qsizetype close = line.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0)
        return {};
    const QString tag = line.mid(open + 1, close - open - 1);
    if (tag.isEmpty())
        return {};
    for (const QChar c : tag)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80))
            return {};
    return tag.toLatin1();
}

// One category per tag, made when first used and kept for the life of the process (a category
// keeps a pointer to its name). Below warnings they are off unless the logging rules turn them on.
const QLoggingCategory& categoryFor(const QByteArray& tag) {
    static QMutex lock;
    static std::map<QByteArray, std::unique_ptr<QLoggingCategory>> categories;
    QMutexLocker locker(&lock);
    const QByteArray name = debugLineCategoryName(tag).toLatin1();
    auto found = categories.find(name);
    if (found == categories.end()) {
        found = categories.emplace(name, nullptr).first;
        found->second = std::make_unique<QLoggingCategory>(found->first.constData(), QtWarningMsg);
    }
    return *found->second;
}

} // namespace

QString debugLineCategoryName(const QByteArray& tag) {
    return QStringLiteral("com.tavrik.Quorvel.") +
           (tag.isEmpty() ? QStringLiteral("Debug") : QString::fromLatin1(tag));
}

void printDebugLine(const QString& text) {
    // The lines carry outside text (paths, branch and session names, tool output): escaped, so
    // that one call is always exactly one line.
    const QString line = logText(text);
    const QLoggingCategory& category = categoryFor(tagOf(line));
    if (category.isDebugEnabled())
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).debug().noquote() << line;
    if (const auto& observer = observerSlot())
        observer(line);
}

DebugLineObserver setDebugLineObserver(DebugLineObserver observer) {
    DebugLineObserver previous = std::move(observerSlot());
    observerSlot() = std::move(observer);
    return previous;
}

} // namespace quorvel
