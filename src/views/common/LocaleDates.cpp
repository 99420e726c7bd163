#include "views/common/LocaleDates.h"

#include <QHash>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace quorvel {

namespace {

icu::Locale icuLocaleFor(const QLocale& locale) {
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale result = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    return U_SUCCESS(status) ? result : icu::Locale(locale.name().toLatin1().constData());
}

QString fromIcuString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::UnicodeString toIcuString(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

// The ICU pattern the locale uses for the skeleton; empty when ICU has none.
QString icuPatternFor(const QString& skeleton, const QLocale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocaleFor(locale), status));
    if (U_FAILURE(status) || !generator)
        return {};
    const icu::UnicodeString pattern = generator->getBestPattern(toIcuString(skeleton), status);
    return U_SUCCESS(status) ? fromIcuString(pattern) : QString();
}

// Qt's letters for a run of `count` ICU letters `field`; empty for a field Qt cannot write.
QString qtFieldForIcu(QChar field, int count) {
    const auto repeat = [](char letter, int times) { return QString(times, QLatin1Char(letter)); };
    switch (field.unicode()) {
    case 'y':
    case 'Y':
    case 'u':
    case 'U':
    case 'r':
        return count == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
    case 'M':
    case 'L':
        return repeat('M', std::min(count, 4));
    case 'd':
        return repeat('d', std::min(count, 2));
    case 'E':
        return count <= 3 || count == 5 ? QStringLiteral("ddd") : QStringLiteral("dddd");
    case 'e':
    case 'c':
        return count <= 2 ? QString() : count == 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
    case 'a':
    case 'b':
    case 'B':
        return QStringLiteral("AP");
    case 'h':
    case 'K':
        return repeat('h', std::min(count, 2));
    case 'H':
    case 'k':
        return repeat('H', std::min(count, 2));
    case 'm':
        return repeat('m', std::min(count, 2));
    case 's':
        return repeat('s', std::min(count, 2));
    case 'z':
    case 'Z':
    case 'O':
    case 'v':
    case 'V':
    case 'X':
    case 'x':
        return QStringLiteral("t");
    default:
        return {};
    }
}

bool isPatternLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Literal text in Qt's syntax: quoted when it holds a letter Qt could read as a field.
QString qtLiteralText(const QString& text) {
    bool needsQuotes = false;
    for (QChar c : text)
        needsQuotes = needsQuotes || isPatternLetter(c) || c == QLatin1Char('\'');
    if (!needsQuotes)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

QString qtFormatFromIcuPattern(const QString& pattern) {
    QString format;
    QString literal;
    const auto flushLiteral = [&] {
        format += qtLiteralText(literal);
        literal.clear();
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // '' is an apostrophe; otherwise quoted text runs to the next lone quote.
            if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('\'')) {
                literal += QLatin1Char('\'');
                i += 2;
                continue;
            }
            for (++i; i < pattern.size(); ++i) {
                if (pattern.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        ++i;
                        continue;
                    }
                    break;
                }
                literal += pattern.at(i);
            }
            ++i;
            continue;
        }
        if (!isPatternLetter(c)) {
            literal += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < pattern.size() && pattern.at(end) == c)
            ++end;
        const QString field = qtFieldForIcu(c, static_cast<int>(end - i));
        if (!field.isEmpty()) {
            flushLiteral();
            format += field;
        }
        i = end;
    }
    flushLiteral();
    return format.trimmed();
}

QString localeDateFormat(const QString& skeleton, const QLocale& locale) {
    // Making a generator loads the locale's data: once per locale and skeleton is enough.
    static QHash<QString, QString> formats;
    const QString key = locale.name() + QLatin1Char('|') + locale.bcp47Name() + QLatin1Char('|') + skeleton;
    auto known = formats.constFind(key);
    if (known == formats.constEnd())
        known = formats.insert(key, qtFormatFromIcuPattern(icuPatternFor(skeleton, locale)));
    return *known;
}

QString formatLocaleDate(const QDateTime& moment, const QString& skeleton, const QLocale& locale) {
    return locale.toString(moment.toLocalTime(), localeDateFormat(skeleton, locale));
}

QString formatLocaleDate(const QDate& date, const QString& skeleton, const QLocale& locale) {
    return locale.toString(date, localeDateFormat(skeleton, locale));
}

QString formatLocaleTime(const QTime& time, const QString& skeleton, const QLocale& locale) {
    return locale.toString(time, localeDateFormat(skeleton, locale));
}

} // namespace quorvel
