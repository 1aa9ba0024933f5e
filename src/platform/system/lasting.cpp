#include "platform/system/lasting.h"

#include "platform/db/dao.h"
#include "platform/files/textfile.h"

namespace platform {

bool retryCanMend(const PlatformError &e)
{
    if (isLasting(e))
        return false;
    switch (e.number()) {
    case daoCorrupt:            // damage
    case daoUnrecognizedFormat: // a file of a format no engine here reads
    case daoTableNotFound:      // a table the file lacks
    case errLineTooLong:        // contents refused
    case errNoCodePageForm:     // an encoding refused
    case errNotCodePageText:
        return false;
    default:
        return true;
    }
}

} // namespace platform
