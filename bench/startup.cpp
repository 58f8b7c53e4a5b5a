// Start-up figure: the real program from exec to its first shown window,
// against a bare Qt program that shows a window of the same size, runs
// interleaved in one sandbox. Usage: bench_startup <hook.so> <bare> <real>
#include "launch.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <hook.so> <bare program> <real program>\n", argv[0]);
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
    std::printf("start-up to first window vs bare Qt window: ratio %.3f (target <= 1.15; "
                "%.1f ms vs %.1f ms)\n",
                median(real) / median(bare), median(real) / 1e6, median(bare) / 1e6);
    return 0;
}
