#include "system/LinesFromTheEnd.h"

#include "system/RawFile.h"

#include <QByteArray>

#include <cstring>

namespace quorvel {

LinesFromTheEnd forEachLineBackwards(RawFile& file, UnfinishedLine unfinished,
                                     const std::function<bool(QByteArrayView)>& line) {
    constexpr qsizetype kBlockSize = 1024 * 1024;
    LinesFromTheEnd result;
    // The bytes kept sit at the buffer's end, each block read in front of them: the start of a
    // line whose end is known, [held, held + carried).
    QByteArray buffer;
    qsizetype held = 0;
    qsizetype carried = 0;
    bool lineEndKnown = unfinished == UnfinishedLine::handed;
    qint64 position = file.size();
    while (position > 0) {
        const qsizetype block = qsizetype(qMin<qint64>(kBlockSize, position));
        if (held < block) {
            // No room in front: the carried bytes move to the end of a buffer with room for the
            // block (doubled when a long line outgrows it).
            if (buffer.size() < block + carried) {
                QByteArray larger(qMax(block + carried, 2 * buffer.size()), Qt::Uninitialized);
                std::memcpy(larger.data() + larger.size() - carried, buffer.constData() + held,
                            size_t(carried));
                buffer.swap(larger);
            } else {
                std::memmove(buffer.data() + buffer.size() - carried, buffer.constData() + held,
                             size_t(carried));
            }
            held = buffer.size() - carried;
        }
        position -= block;
        held -= block;
        if (file.readAt(position, buffer.data() + held, block) != block) {
            result.cutShort = true;
            return result;
        }
        const char* data = buffer.constData() + held;
        qsizetype lineEnd = block + carried; // where the line being looked for ends
        while (const auto* feed = static_cast<const char*>(memrchr(data, '\n', size_t(lineEnd)))) {
            const qsizetype at = feed - data;
            if (!result.endOfLastLine)
                result.endOfLastLine = position + at + 1;
            if (lineEndKnown) {
                if (!line(QByteArrayView(data + at + 1, lineEnd - at - 1)))
                    return result;
            }
            lineEndKnown = true;
            lineEnd = at;
        }
        carried = lineEndKnown ? lineEnd : 0;
    }
    // The first line of the file has no line feed before it.
    if (lineEndKnown)
        line(QByteArrayView(buffer.constData() + held, carried));
    return result;
}

} // namespace quorvel
