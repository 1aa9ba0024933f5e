#pragma once
// The notification sound: a WAV file opened by its path and played without waiting. Where there
// is no sound device, or the file is missing or not a sound, nothing is heard and nothing is said.
#include <QString>

#include <memory>

class QSoundEffect;

namespace platform {

class Sound {
public:
    Sound();
    ~Sound();
    Sound(const Sound &) = delete;
    Sound &operator=(const Sound &) = delete;

    // A stored path (".\notify.wav", or a full path); an open sound is closed first.
    void open(const QString &storedPath);
    void play();
    // Stops and releases the sound; harmless when nothing is open.
    void close();
    bool isOpen() const { return static_cast<bool>(effect_); }
    bool isPlaying() const;

private:
    std::unique_ptr<QSoundEffect> effect_;
};

} // namespace platform
