#pragma once
// Errors that trying again cannot mend.
#include "platform/system/runtime.h"

namespace platform {

// An error that trying again cannot mend (a setting written wrong): its error box offers OK only.
class LastingError : public PlatformError {
public:
    using PlatformError::PlatformError;
    // The same error (its file kept), known to last.
    explicit LastingError(const PlatformError &e) : PlatformError(e) {}
};

inline bool isLasting(const PlatformError &e) { return dynamic_cast<const LastingError *>(&e) != nullptr; }

// Whether running the step again can end otherwise: the one place where the kind of an error decides
// whether its box offers Retry. A file that is missing, locked or busy, a full disk or a server out
// of reach may be mended while the box waits; damage, contents or an encoding refused and a table
// that is missing are in the file itself, and a step that reads it again meets them again.
bool retryCanMend(const PlatformError &e);

} // namespace platform
