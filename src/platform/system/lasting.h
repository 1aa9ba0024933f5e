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

} // namespace platform
