#include "platform/ui/sound.h"

#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include "platform/files/paths.h"

namespace platform {

Sound::Sound() = default;
Sound::~Sound() = default;

namespace {
// Only a WAV file is handed to the sound device.
bool isWave(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}
} // namespace

void Sound::open(const QString &storedPath)
{
    close();
    const QFileInfo file(absolutePath(storedPath));
    if (!file.isFile() || !isWave(file.absoluteFilePath()))
        return;
    effect_ = std::make_unique<QSoundEffect>();
    effect_->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
}

void Sound::play()
{
    // A sound that is still loading starts once it is loaded; one that failed stays silent.
    if (effect_ && effect_->status() != QSoundEffect::Error)
        effect_->play();
}

void Sound::close()
{
    if (effect_)
        effect_->stop();
    effect_.reset();
}

bool Sound::isPlaying() const { return effect_ && effect_->isPlaying(); }

} // namespace platform
