#include "sessions/AgentFileText.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <cstring>

namespace quorvel {

bool isValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        unsigned int min = 0;
        unsigned int code = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
            code = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

namespace {

qsizetype splitLines(QByteArrayView bytes, bool includeEmpty,
                     const std::function<bool(QByteArrayView)>& line) {
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    qsizetype i = 0;
    auto handOn = [&](qsizetype endOfLine, qsizetype next) {
        if ((includeEmpty || endOfLine > start) && !line(QByteArrayView(data + start, endOfLine - start)))
            return false;
        start = next;
        return true;
    };
    while (i < size) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c >= 0x0A && c <= 0x0D) {
            if (!handOn(i, i + 1))
                return i + 1;
            ++i;
        } else if (c == 0xC2 && i + 1 < size && static_cast<unsigned char>(data[i + 1]) == 0x85) {
            if (!handOn(i, i + 2))
                return i + 2;
            i += 2;
        } else if (c == 0xE2 && i + 2 < size && static_cast<unsigned char>(data[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(data[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(data[i + 2]) == 0xA9)) {
            if (!handOn(i, i + 3))
                return i + 3;
            i += 3;
        } else {
            ++i;
        }
    }
    if (size > start && !line(QByteArrayView(data + start, size - start)))
        return size;
    return size;
}

} // namespace

qsizetype forEachLine(QByteArrayView bytes, const std::function<bool(QByteArrayView)>& line) {
    return splitLines(bytes, false, line);
}

qsizetype forEachPiece(QByteArrayView bytes, const std::function<bool(QByteArrayView)>& piece) {
    return splitLines(bytes, true, piece);
}

void forEachJsonLine(QByteArrayView bytes, const std::function<bool(QByteArrayView)>& record) {
    const char* data = bytes.data();
    qsizetype start = 0;
    while (start < bytes.size()) {
        const auto* feed =
            static_cast<const char*>(std::memchr(data + start, '\n', size_t(bytes.size() - start)));
        const qsizetype end = feed ? feed - data : bytes.size();
        const QByteArrayView stretch(data + start, end - start);
        start = end + 1;
        if (stretch.trimmed().isEmpty())
            continue;
        if (isValidUtf8(stretch) && record(stretch))
            continue;
        forEachLine(stretch, [&](QByteArrayView piece) {
            if (piece.size() < stretch.size() && isValidUtf8(piece))
                record(piece);
            return true;
        });
    }
}

qsizetype endOfLastLine(QByteArrayView bytes) {
    for (qsizetype i = bytes.size() - 1; i >= 0; --i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x0A && c <= 0x0D)
            return i + 1;
        if (c == 0x85 && i >= 1 && static_cast<unsigned char>(bytes[i - 1]) == 0xC2)
            return i + 1;
        if ((c == 0xA8 || c == 0xA9) && i >= 2 && static_cast<unsigned char>(bytes[i - 1]) == 0x80 &&
            static_cast<unsigned char>(bytes[i - 2]) == 0xE2)
            return i + 1;
    }
    return 0;
}

QStringList splitAtNewlines(const QString& text) {
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(text.mid(start));
    return pieces;
}

namespace {

bool isSpaceOrTab(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString trimSpacesAndTabs(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrTab(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString trimWhitespaceAndNewlines(const QString& text) {
    return text.trimmed();
}

namespace {

bool isPlainAscii(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x80 || c == QLatin1Char('\r'))
            return false;
    }
    return true;
}

} // namespace

qsizetype graphemeCount(const QString& text) {
    if (isPlainAscii(text))
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString graphemePrefix(const QString& text, qsizetype count) {
    if (isPlainAscii(text))
        return text.left(count);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    qsizetype position = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        position = next;
        ++taken;
    }
    return text.left(position);
}

} // namespace quorvel
