/*
 * Starts a child process with a pipe at a fixed descriptor, moves bytes through pipes and collects
 * the child's exit status. startReader() gives the pid that endChild() must later wait for; in
 * between, readChild() hands on output as it arrives, while readAll() and writeAll() move an exact
 * number of bytes.
 */
#include "platform/system/childpipe.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {

namespace {

// All `size` bytes read or written by `move`, again after an interruption.
template <typename Data, typename Move>
bool moveAll(int fd, Data *data, size_t size, Move move)
{
    while (size > 0) {
        const ssize_t n = move(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is a failure too: on reading, the other end closed before all the bytes came.
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

bool writeAll(int fd, const char *data, size_t size) { return moveAll(fd, data, size, ::write); }

bool readAll(int fd, char *data, size_t size) { return moveAll(fd, data, size, ::read); }

// expired() is asked before each wait, and a wait lasts at most 1000 ms, so a silent child cannot
// hold up the deadline much longer than a second. take() ends the reading by returning false.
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

pid_t startReader(const QByteArray &path, const QList<QByteArray> &arguments, int fd)
{
    std::vector<QByteArray> held{path};
    held.insert(held.end(), arguments.begin(), arguments.end());
    // Filled only once `held` is complete, as these pointers lead into its arrays, which must live
    // until the spawn. The path itself becomes argv[0].
    std::vector<char *> argv;
    for (QByteArray &a : held)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    // A pipe already at ReaderPipe keeps it, its close-on-exec flag cleared.
    ::posix_spawn_file_actions_adddup2(&actions, fd, ReaderPipe);
    // Nothing of this process (its database, lock file, sockets) stays open in the reader.
    ::posix_spawn_file_actions_addclosefrom_np(&actions, ReaderPipe + 1);
    // A child inherits blocked and ignored signals, so the mask is emptied and every signal set to
    // its default.
    sigset_t none, all;
    ::sigemptyset(&none);
    ::sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error instead of setting errno, so it is stored there for the
    // caller.
    if (failed != 0) {
        errno = failed;
        return -1;
    }
    return pid;
}

// Blocks until the child is gone and reaps it, so no zombie remains; without `kill` it waits for
// the child to end by itself. The result is the raw wait status, to be read with macros such as
// WIFEXITED.
int endChild(pid_t pid, bool kill)
{
    if (kill)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace platform
