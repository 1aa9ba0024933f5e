#pragma once

#include <QString>

namespace soltena {

// While it lives, the descriptions of errors (ErrorDescription_Get) name the file `known` where an
// error names `copy`: a run that reads a copy of a file's bytes in its place (a version-up reads
// the kept copy of the database in use) names the file the user knows, not the run's own.
class ErrorNamesKnownFile {
public:
    ErrorNamesKnownFile(const QString &copy, const QString &known);
    ~ErrorNamesKnownFile();
    ErrorNamesKnownFile(const ErrorNamesKnownFile &) = delete;
    ErrorNamesKnownFile &operator=(const ErrorNamesKnownFile &) = delete;
};

} // namespace soltena
