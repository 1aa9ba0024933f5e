#pragma once
// WAV files for the sound tests, built chunk by chunk so that any field can be set wrong on purpose.
#include <QByteArray>
#include <QtEndian>

namespace testing_support {

inline QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

inline QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A chunk with its id and length, padded to an even length.
inline QByteArray waveChunk(const QByteArray &id, const QByteArray &body)
{
    return id + le32(quint32(body.size())) + body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

// The body of the fmt chunk of PCM samples.
inline QByteArray pcmFormatBody(quint16 channels, quint32 rate, quint16 bits)
{
    const quint16 blockAlign = quint16(channels * bits / 8);
    return le16(1) + le16(channels) + le32(rate) + le32(rate * blockAlign) + le16(blockAlign) + le16(bits);
}

// The RIFF/WAVE file holding these chunks.
inline QByteArray riffWave(const QByteArray &chunks) { return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks; }

// A WAV file of PCM samples: the fmt chunk at byte 12, the data chunk's length at 40, its samples at 44.
inline QByteArray waveFile(quint16 channels, quint32 rate, quint16 bits, const QByteArray &samples)
{
    return riffWave(waveChunk("fmt ", pcmFormatBody(channels, rate, bits)) + waveChunk("data", samples));
}

} // namespace testing_support
