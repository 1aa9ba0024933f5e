/*
 * Takes write permission from a folder and, for the superuser, whom mode bits do not stop, moves
 * file access to an unprivileged user; creating a probe file then decides whether the guard is
 * active.
 */
#include "support/unwritable.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

namespace {
constexpr uid_t kNobody = 65534;

// Whether the current file-system user can create a file in the folder.
bool canCreateIn(const QString &folder)
{
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.probe"));
    const int fd = ::open(probe.constData(), O_CREAT | O_WRONLY | O_EXCL, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}
} // namespace

UnwritableFolder::UnwritableFolder(const QString &folder) : folder_(folder)
{
    const QByteArray f = QFile::encodeName(folder);
    ::chmod(f.constData(), 0555);
    if (::geteuid() == 0) {
        ::setfsuid(kNobody);
        // setfsuid reports no error, only the previous id, so a second call shows whether the
        // first took effect.
        dropped_ = static_cast<uid_t>(::setfsuid(kNobody)) == kNobody;
    }
    active_ = !canCreateIn(folder);
}

UnwritableFolder::~UnwritableFolder()
{
    // The superuser's id must return first: the unprivileged user may not change the mode of
    // another owner's folder.
    if (dropped_)
        ::setfsuid(0);
    ::chmod(QFile::encodeName(folder_).constData(), 0700);
}

} // namespace testing_support
