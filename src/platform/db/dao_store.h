#pragma once
// Whole databases being built: a temporary location beside the one in use, where a new database
// is made before it takes the other's place (a file beside the file, a schema beside the schema).
#include <QString>

#include <optional>

namespace platform {

// A free location beside `location` that names this computer and process, as temporary files do.
QString temporaryDatabaseBeside(const QString &location);

// What the end of a name temporaryDatabaseBeside made (all that follows the name it stands beside)
// tells: the computer and the process that build there. Nothing where `suffix` is not such an end
// whole, so a database whose own name merely begins with another's is never taken for its build.
struct BuildSuffix {
    QString computer;
    qint64 pid = 0;
};
std::optional<BuildSuffix> buildSuffixOf(const QString &suffix);

// A database file being built under a temporary name is of no use until it is complete, and is
// removed whole when the build fails: until it is made durable, its connections commit without
// waiting for the disk. A database on a server is not affected.
void databaseBuildBegin(const QString &location);
// Everything written to the database being built reaches the disk (its connections closed
// before); the database is an ordinary one again. Raises the file errors of the runtime.
void databaseBuildDurable(const QString &location);
// The build was given up: the database is an ordinary one again (to be removed).
void databaseBuildEnd(const QString &location);

// Databases that processes of this computer were building beside `location` and left behind when
// they were killed (the process is gone), removed with their journals (on a server: the schemas
// beside the database's): they hold patient data and are of no use to anyone. Those of a process
// that still runs are left alone.
void removeAbandonedBuilds(const QString &location);

} // namespace platform
