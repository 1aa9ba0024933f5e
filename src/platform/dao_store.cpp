#include "platform/dao_store.h"

#include "platform/dao.h"
#include "platform/paths.h"

#include <unistd.h>

#include <atomic>

namespace platform {

QString temporaryDatabaseBeside(const QString &location)
{
    static std::atomic<int> counter{0};
    return databaseBeside(location, QStringLiteral(".%1.%2.%3.tmp").arg(computerName()).arg(::getpid()).arg(++counter));
}

} // namespace platform
