// Start-up figure: the real program from exec to its first shown window,
// against a floor program that shows a window of the same size, runs
// interleaved in one sandbox.
// Usage: bench_startup <hook.so> <floor> <real> <floor's name> [<target ratio>]
// Without a target the line is printed for comparison only.
#include "launch.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s <hook.so> <floor program> <real program> <floor's name> "
                             "[<target ratio>]\n",
                     argv[0]);
        return 2;
    }
    const int warmup = 5, runs = 41;
    std::vector<long long> bare, real;
    for (int i = 0; i < warmup + runs; ++i) {
        const long long b = timeToWindow({argv[1], argv[2]});
        const long long r = timeToWindow({argv[1], argv[3]});
        if (b < 0 || r < 0) {
            std::fprintf(stderr, "a start failed\n");
            return 1;
        }
        if (i >= warmup) {
            bare.push_back(b);
            real.push_back(r);
        }
    }
    const double ratio = median(real) / median(bare);
    std::printf("start-up to first window vs %s: ratio %.3f (", argv[4], ratio);
    if (argc == 6) {
        const double target = std::atof(argv[5]);
        std::printf("target <= %.2f %s; ", target, ratio <= target ? "PASS" : "FAIL");
    } else {
        std::printf("for comparison; ");
    }
    std::printf("%.1f ms vs %.1f ms)\n", median(real) / 1e6, median(bare) / 1e6);
    return 0;
}
