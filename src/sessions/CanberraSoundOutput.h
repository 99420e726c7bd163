#pragma once

#include "sessions/SoundOutput.h"

struct ca_context;

namespace quorvel {

// Plays through libcanberra, which hands the sound to PulseAudio/PipeWire or ALSA and does not
// block while it plays. Without any audio device every play reports its error and nothing else.
class CanberraSoundOutput final : public SoundOutput {
public:
    CanberraSoundOutput();
    ~CanberraSoundOutput() override;
    CanberraSoundOutput(const CanberraSoundOutput&) = delete;
    CanberraSoundOutput& operator=(const CanberraSoundOutput&) = delete;

    Result playFile(const QString& path, float volume) override;
    Result playThemeSound(const QString& eventId, float volume) override;

private:
    Result play(const char* property, const QByteArray& value, float volume);

    ca_context* m_context = nullptr;
    int m_createError = 0;
    quint32 m_nextId = 1;
};

} // namespace quorvel
