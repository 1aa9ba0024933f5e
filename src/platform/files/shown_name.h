#pragma once
// The one way a box names a file (kept by paths.cpp).
#include <QString>

namespace platform {

// The one name every box gives a file: its whole path in this system's form (absolutePath), or,
// while a KnownAs for that path lives, the name of the file the user knows it as.
QString shownFileName(const QString &stored);
// A name as shown (a whole path, a server's shown name) as the user knows it.
QString knownAs(const QString &shown);
// While it lives, the file (or database) shown as `shown` is named `known`: a run that reads or
// writes a copy or a work file in another's place (a version-up reads the kept copy of the
// database in use) names the file the user knows, not its own.
class KnownAs {
public:
    KnownAs(const QString &shown, const QString &known);
    ~KnownAs();
    KnownAs(const KnownAs &) = delete;
    KnownAs &operator=(const KnownAs &) = delete;
};

} // namespace platform
