// Start-up figure: the real program from exec to its first shown window,
// against a bare Qt program that shows a window of the same size, runs
// interleaved in one sandbox. Usage: bench_startup <hook.so> <bare> <real>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// One start of the program; the time to its first window, or -1.
long long timeToWindow(const char *hook, const char *program)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], 3);
        setenv("LD_PRELOAD", hook, 1);
        setenv("KORVEL_BENCH_T0", std::to_string(monotonicNs()).c_str(), 1);
        execl(program, program, static_cast<char *>(nullptr));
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

double median(std::vector<long long> values)
{
    std::sort(values.begin(), values.end());
    return double(values[values.size() / 2]);
}
} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <hook.so> <bare program> <real program>\n", argv[0]);
        return 2;
    }
    const int warmup = 5, runs = 41;
    std::vector<long long> bare, real;
    for (int i = 0; i < warmup + runs; ++i) {
        const long long b = timeToWindow(argv[1], argv[2]);
        const long long r = timeToWindow(argv[1], argv[3]);
        if (b < 0 || r < 0) {
            std::fprintf(stderr, "a start failed\n");
            return 1;
        }
        if (i >= warmup) {
            bare.push_back(b);
            real.push_back(r);
        }
    }
    std::printf("start-up to first window vs bare Qt window: ratio %.3f (target <= 1.15; "
                "%.1f ms vs %.1f ms)\n",
                median(real) / median(bare), median(real) / 1e6, median(bare) / 1e6);
    return 0;
}
