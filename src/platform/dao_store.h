#pragma once
// Whole databases being built: a temporary location beside the one in use, where a new database
// is made before it takes the other's place (a file beside the file, a schema beside the schema).
#include <QString>

namespace platform {

// A free location beside `location` that names this computer and process, as temporary files do.
QString temporaryDatabaseBeside(const QString &location);

} // namespace platform
