#pragma once
// The notification sound: a WAV file opened by its path and played without waiting. Where there
// is no sound device, or the file is missing or not a sound, nothing is heard and nothing is said.
#include <QAudioFormat>
#include <QByteArray>
#include <QString>

#include <memory>

class QAudioSink;
class QBuffer;

namespace platform {

// The largest sound file opened: a notification is a sound of a few seconds (about ten of CD
// quality stereo). A larger file is refused without being read.
constexpr qint64 MaxSoundFileBytes = 2 * 1024 * 1024;

class Sound {
public:
    Sound();
    ~Sound();
    Sound(const Sound &) = delete;
    Sound &operator=(const Sound &) = delete;

    // A stored path (".\notify.wav", or a full path); an open sound is closed first. Only a whole
    // WAV file of PCM samples (8 or 16 bits, mono or stereo) of at most MaxSoundFileBytes opens;
    // anything else stays closed.
    void open(const QString &storedPath);
    // Plays from the start; silent when nothing is open or the device does not take the sound.
    void play();
    // Stops and releases the sound; harmless when nothing is open.
    void close();
    bool isOpen() const { return !samples_.isEmpty(); }
    bool isPlaying() const;

private:
    void stop();

    QAudioFormat format_;
    QByteArray samples_;
    std::unique_ptr<QBuffer> source_;
    std::unique_ptr<QAudioSink> sink_;
};

} // namespace platform
