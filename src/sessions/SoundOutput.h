#pragma once

#include <QString>

namespace quorvel {

// Where the sound player's sounds go: the desktop's sound server through libcanberra in the app.
class SoundOutput {
public:
    struct Result {
        bool started = false;
        // The sound (file or theme event) does not exist.
        bool notFound = false;
        QString error;
        // Identifies the started sound while it plays.
        quint32 id = 0;
    };

    virtual ~SoundOutput() = default;
    // Starts playing and returns at once; `volume` is 0 to 1.
    virtual Result playFile(const QString& path, float volume) = 0;
    // A sound of the freedesktop sound theme, by its event id ("complete", "bell", ...).
    virtual Result playThemeSound(const QString& eventId, float volume) = 0;
};

} // namespace quorvel
