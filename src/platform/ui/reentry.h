#pragma once
// A guard for event handlers that run the event loop (DoEvents) while they work.

namespace platform {

// Held by an event handler that runs the event loop: a handler delivered meanwhile that takes the
// same flag finds it held (false) and returns, so a second click never runs the work twice at once.
class ReentryGuard {
public:
    explicit ReentryGuard(bool &busy) : busy_(busy), entered_(!busy) { busy_ = true; }
    ~ReentryGuard()
    {
        if (entered_)
            busy_ = false;
    }
    ReentryGuard(const ReentryGuard &) = delete;
    ReentryGuard &operator=(const ReentryGuard &) = delete;
    explicit operator bool() const { return entered_; }

private:
    bool &busy_;
    bool entered_;
};

} // namespace platform
