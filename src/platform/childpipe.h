#pragma once
// A child process that reads a file the program cannot trust (a damaged file can only end the
// child) and writes what it found back to its parent through a pipe.
#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace platform {

// Writes all `size` bytes to the descriptor, again after an interruption; false when it cannot.
bool writeAll(int fd, const char *data, size_t size);

// How the parent's reading of the pipe ended.
enum class ChildRead {
    Ended,   // the child closed its end
    Stopped, // `take` wanted no more
    Expired, // `expired` said so
    Failed,  // the pipe could not be read
};
// Reads what the child writes, handing each piece to `take` (false: stop); `expired` is asked
// about once a second while the child is silent, and between pieces.
ChildRead readChild(int fd, const std::function<bool(const char *data, size_t size)> &take,
                    const std::function<bool()> &expired);
// Waits for the child to end, killed first when `kill`; its wait status.
int endChild(pid_t pid, bool kill);

} // namespace platform
