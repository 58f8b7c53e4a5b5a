#pragma once

// What the start-up benchmarks share: the clock, one start of a program
// under the quit_on_show hook timed from just before exec to its first shown
// window, and the median of the runs.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

inline long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

struct Launch
{
    const char *hook = nullptr;
    const char *program = nullptr;
    // The home folder of the start; null keeps the launcher's own.
    const char *home = nullptr;
    // Sends the program's output to /dev/null (its debug lines would only
    // slow the start down).
    bool quiet = false;
};

// One start of the program; the time to its first window, or -1.
inline long long timeToWindow(const Launch &launch)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], 3);
        if (launch.quiet) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
        }
        if (launch.home)
            setenv("HOME", launch.home, 1);
        setenv("LD_PRELOAD", launch.hook, 1);
        setenv("KORVEL_BENCH_T0", std::to_string(monotonicNs()).c_str(), 1);
        execl(launch.program, launch.program, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buffer[64] = {};
    const ssize_t n = read(fds[0], buffer, sizeof buffer - 1);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::atoll(buffer);
}

template <typename T> double median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return double(values[values.size() / 2]);
}
