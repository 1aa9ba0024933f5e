#include "platform/ui/sound.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QtEndian>

#include <climits>
#include <optional>

#include "platform/files/paths.h"

// The file is read and its samples handed to the device from memory: the library's own sound
// effect loads files on a thread of its own that could outlive the application at exit.

namespace platform {

Sound::Sound() = default;
Sound::~Sound() { close(); }

namespace {

struct Wave {
    QAudioFormat format;
    QByteArray samples;
};

quint16 u16(QByteArrayView bytes, qsizetype at) { return qFromLittleEndian<quint16>(bytes.data() + at); }
quint32 u32(QByteArrayView bytes, qsizetype at) { return qFromLittleEndian<quint32>(bytes.data() + at); }

// The fmt chunk of plain PCM, told true: anything else is not a sound this program plays.
std::optional<QAudioFormat> pcmFormat(QByteArrayView fmt)
{
    if (fmt.size() < 16)
        return std::nullopt;
    const quint16 tag = u16(fmt, 0), channels = u16(fmt, 2), blockAlign = u16(fmt, 12), bits = u16(fmt, 14);
    const quint32 rate = u32(fmt, 4), byteRate = u32(fmt, 8);
    if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16))
        return std::nullopt;
    if (rate == 0 || rate > quint32(INT_MAX) || blockAlign != channels * bits / 8 ||
        quint64(byteRate) != quint64(rate) * blockAlign)
        return std::nullopt;
    QAudioFormat format;
    format.setSampleRate(int(rate));
    format.setChannelCount(channels);
    format.setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return format;
}

// A whole RIFF/WAVE file: every chunk lies inside the file, one fmt chunk and one data chunk of
// whole frames. A truncated file, or a header claiming more than the file holds, is refused.
std::optional<Wave> readWave(const QByteArray &file)
{
    const QByteArrayView bytes(file);
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.sliced(8, 4) != "WAVE")
        return std::nullopt;
    const quint64 end = 8 + quint64(u32(bytes, 4));
    if (end > quint64(bytes.size()))
        return std::nullopt;
    std::optional<QByteArrayView> fmt, data;
    quint64 at = 12;
    while (at < end) {
        if (end - at < 8)
            return std::nullopt;
        const QByteArrayView id = bytes.sliced(qsizetype(at), 4);
        const quint64 size = u32(bytes, qsizetype(at + 4));
        at += 8;
        if (size > end - at)
            return std::nullopt;
        const QByteArrayView body = bytes.sliced(qsizetype(at), qsizetype(size));
        std::optional<QByteArrayView> *known = id == "fmt " ? &fmt : id == "data" ? &data : nullptr;
        if (known) {
            if (*known)
                return std::nullopt;
            *known = body;
        }
        at += size + (size & 1); // chunks are padded to even lengths; the last pad may be missing
    }
    if (!fmt || !data)
        return std::nullopt;
    const std::optional<QAudioFormat> format = pcmFormat(*fmt);
    if (!format || data->isEmpty() || data->size() % format->bytesPerFrame() != 0)
        return std::nullopt;
    Wave wave{*format, data->toByteArray()};
    if (format->sampleFormat() == QAudioFormat::Int16)
        qFromLittleEndian<qint16>(data->data(), data->size() / 2, wave.samples.data());
    return wave;
}

} // namespace

void Sound::open(const QString &storedPath)
{
    close();
    const QFileInfo info(absolutePath(storedPath));
    if (!info.isFile() || info.size() > MaxSoundFileBytes)
        return;
    QFile file;
    if (!openForReading(file, info.absoluteFilePath()))
        return;
    // Read up to the bound only, should the file have grown since it was looked at.
    const QByteArray bytes = file.read(MaxSoundFileBytes + 1);
    if (bytes.size() > MaxSoundFileBytes)
        return;
    if (std::optional<Wave> wave = readWave(bytes)) {
        format_ = wave->format;
        samples_ = std::move(wave->samples);
    }
}

void Sound::play()
{
    stop();
    if (!isOpen())
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format_))
        return;
    source_ = std::make_unique<QBuffer>();
    source_->setData(samples_);
    source_->open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(device, format_);
    sink_->start(source_.get());
}

void Sound::stop()
{
    // Discarding what the device still holds: stopping would wait for it to be played out.
    if (sink_)
        sink_->reset();
    sink_.reset();
    source_.reset();
}

void Sound::close()
{
    stop();
    samples_.clear();
    format_ = {};
}

// Once every sample has been handed over the sink falls idle: the sound has been played.
bool Sound::isPlaying() const { return sink_ && sink_->state() == QAudio::ActiveState; }

} // namespace platform
