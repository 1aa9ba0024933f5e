/*
 * Carries a child's result to its parent as raw bytes: the child sends with writeAll, the parent
 * collects with readChild and then reaps the process with endChild. Nothing is kept between calls,
 * and the descriptors stay the caller's to close.
 */
#include "platform/childpipe.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

ChildRead readChild(int fd, const std::function<bool(const char *, size_t)> &take, const std::function<bool()> &expired)
{
    char chunk[65536];
    for (;;) {
        if (expired())
            return ChildRead::Expired;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return ChildRead::Failed;
        // A silent second is no failure; going round again lets `expired` end the wait for a child
        // that hangs.
        if (ready == 0)
            continue;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ChildRead::Failed;
        if (n == 0)
            return ChildRead::Ended;
        if (!take(chunk, size_t(n)))
            return ChildRead::Stopped;
    }
}

int endChild(pid_t pid, bool kill)
{
    if (kill)
        ::kill(pid, SIGKILL);
    int status = 0;
    // An interrupted wait is repeated, since giving up would leave the child a zombie and its
    // status unread.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace platform
