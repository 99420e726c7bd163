#pragma once

#include "sessions/SoundOutput.h"

#include <QList>
#include <QString>

namespace quorvel::test {

// Stands in for the audio device (the test run has none): records what would have played, and
// can be told to fail the way libcanberra does.
class RecordingSoundOutput : public SoundOutput {
public:
    struct Play {
        QString kind; // "file" or "theme"
        QString what; // the file path or the theme event id
        float volume = 0;
    };

    explicit RecordingSoundOutput(QList<Play>* log)
        : plays(log) {}

    Result playFile(const QString& path, float volume) override {
        return record(QStringLiteral("file"), path, volume);
    }
    Result playThemeSound(const QString& eventId, float volume) override {
        return record(QStringLiteral("theme"), eventId, volume);
    }

    QList<Play>* plays;
    bool fail = false;
    bool missing = false;
    quint32 nextId = 100;

private:
    Result record(const QString& kind, const QString& what, float volume) {
        if (fail || missing)
            return {false, missing, QStringLiteral("device is gone"), 0};
        plays->append({kind, what, volume});
        return {true, false, {}, nextId++};
    }
};

} // namespace quorvel::test
