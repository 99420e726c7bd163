#include "system/LogText.h"

namespace quorvel {

namespace {

void appendEscape(QString& out, const char* prefix, char16_t code, int digits) {
    out += QLatin1String(prefix);
    out += QString::number(code, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

} // namespace

QString logText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QLatin1String("\\\\");
        else if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7F)
            appendEscape(out, "\\x", u, 2);
        else if ((u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            appendEscape(out, "\\u", u, 4);
        else
            out += c;
    }
    return out;
}

} // namespace quorvel
