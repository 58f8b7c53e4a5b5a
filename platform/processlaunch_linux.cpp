#include "platform/nativepath_linux.h"
#include "platform/processlaunch.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char **environ;

namespace {

// The child is ours until it ends; a thread that only waits for it keeps it
// from staying behind as a zombie for the rest of this process's life.
void reapWhenDone(pid_t pid)
{
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error &) {
        // No thread to spare: the program still runs; only its exit status
        // stays behind until this process ends.
    }
}

int spawn(char *const argv[], pid_t &pid)
{
    posix_spawnattr_t attributes;
    if (const int failed = posix_spawnattr_init(&attributes))
        return failed;
    // Its own session, so that it outlives this process's terminal; no
    // signal blocked and SIGPIPE back to its default, as a program started
    // from a shell has them.
    sigset_t none, reset;
    sigemptyset(&none);
    sigemptyset(&reset);
    sigaddset(&reset, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &reset);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Everything is prepared here: posix_spawnp's child only searches PATH
    // and calls exec, allocating nothing and taking no lock.
    const int result = posix_spawnp(&pid, argv[0], nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    return result;
}

} // namespace

bool startDetachedProcess(const std::u16string &program,
                          const std::vector<std::u16string> &arguments, std::uint32_t &error)
{
    std::vector<QByteArray> encoded(arguments.size() + 1);
    bool valid = !program.empty() && nativePath(program, encoded[0]);
    for (std::size_t i = 0; valid && i < arguments.size(); ++i)
        valid = nativePath(arguments[i], encoded[i + 1]);
    if (!valid) {
        error = program.empty() ? ENOENT : EINVAL;
        return false;
    }
    std::vector<char *> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray &text : encoded)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (const int failed = spawn(argv.data(), pid)) {
        error = std::uint32_t(failed);
        return false;
    }
    reapWhenDone(pid);
    error = 0;
    return true;
}
