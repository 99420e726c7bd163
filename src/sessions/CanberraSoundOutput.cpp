#include "sessions/CanberraSoundOutput.h"

#include <QByteArray>
#include <QFile>

#include <canberra.h>

#include <algorithm>
#include <cmath>

namespace quorvel {

CanberraSoundOutput::CanberraSoundOutput() {
    m_createError = ca_context_create(&m_context);
    if (m_createError != CA_SUCCESS) {
        m_context = nullptr;
        return;
    }
    ca_context_change_props(m_context, CA_PROP_APPLICATION_NAME, "Quorvel", CA_PROP_APPLICATION_ID,
                            "com.tavrik.Quorvel", nullptr);
}

CanberraSoundOutput::~CanberraSoundOutput() {
    if (m_context)
        ca_context_destroy(m_context);
}

SoundOutput::Result CanberraSoundOutput::playFile(const QString& path, float volume) {
    return play(CA_PROP_MEDIA_FILENAME, QFile::encodeName(path), volume);
}

SoundOutput::Result CanberraSoundOutput::playThemeSound(const QString& eventId, float volume) {
    return play(CA_PROP_EVENT_ID, eventId.toUtf8(), volume);
}

SoundOutput::Result CanberraSoundOutput::play(const char* property, const QByteArray& value, float volume) {
    Result result;
    if (!m_context) {
        result.error = QString::fromUtf8(ca_strerror(m_createError));
        return result;
    }
    // Canberra takes the volume as decibels: 1 is 0 dB, 0 becomes -100 dB (silent).
    const double linear = std::clamp(double(volume), 0.00001, 1.0);
    const QByteArray decibels = QByteArray::number(20.0 * std::log10(linear), 'f', 2);
    const quint32 id = m_nextId++;
    const int status =
        ca_context_play(m_context, id, property, value.constData(), CA_PROP_CANBERRA_VOLUME,
                        decibels.constData(), CA_PROP_CANBERRA_CACHE_CONTROL, "volatile", nullptr);
    if (status == CA_SUCCESS) {
        result.started = true;
        result.id = id;
    } else {
        result.notFound = status == CA_ERROR_NOTFOUND;
        result.error = QString::fromUtf8(ca_strerror(status));
    }
    return result;
}

} // namespace quorvel
