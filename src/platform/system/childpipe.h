#pragma once
// A child process that reads a file the program cannot trust (a damaged file can only end the
// child) and writes what it found back to its parent through a pipe.
#include <QByteArray>
#include <QList>

#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace platform {

// The descriptor a started reader talks to its program through (startReader).
constexpr int ReaderPipe = 3;

// Starts the program `path` with `arguments` (each as it is, never through a shell) with `fd` (its
// end of a pipe or socket) as its descriptor ReaderPipe and none of this process's other
// descriptors but its standard ones, with no signal blocked or ignored. Its process id, or -1 with
// errno set (ENOENT and EACCES: no program there that can be started). Spawned, not forked: a copy
// of a large process (a sanitizer's shadow of its memory above all) costs far more than the
// reader's own start.
pid_t startReader(const QByteArray &path, const QList<QByteArray> &arguments, int fd);

// Writes all `size` bytes to the descriptor, again after an interruption; false when it cannot.
bool writeAll(int fd, const char *data, size_t size);
// Reads all `size` bytes from the descriptor, again after an interruption; false at its end before
// them, or when it cannot.
bool readAll(int fd, char *data, size_t size);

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
