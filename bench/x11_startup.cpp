// Start-up figure under a real X server: from exec to the first MapNotify of
// the client's top-level window, from exec to its first frame (the first
// drawing the server sees after that map), and the client's resident memory
// two seconds after the map, with its anonymous part (heap, decoded images,
// relocated data) and its file-backed part (pages of the libraries and
// fonts), and its threads then, with those of Qt's pools among them (a thread
// for every core would keep a stack and an allocator arena each resident).
// Each start gets a fresh HOME and TMPDIR; the programs are run interleaved,
// the first being the floor.
// Usage: bench_x11_startup <runs> <label>=<program> [<label>=<program> ...]
// A label ending in "+gl" runs its program with the system's GLX integration,
// one ending in "-nogl" with none, one ending in "-norequest" with
// KORVEL_BENCH_NO_REQUEST set (the floor then sends no request). With
// KORVEL_BENCH_CONFIG_URL set, every start's settings file names that address
// as the configuration host (the like-for-like floor reads the variable
// itself), so both send the same request. The program labelled "korvelia" is
// held to the targets against the first, the form floor: exec to first frame
// and resident memory. Its ratios against "formfloor+request" (the form
// floor that also sends the configuration request), "floor" (like-for-like)
// and "floor-norequest", when those are run, are printed for information.
#include "launch.h"
#include "x11window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Program
{
    std::string label;
    std::string path;
    bool withGl = false;
    bool withoutGl = false;
    bool withoutRequest = false;
    std::vector<double> ms, frameMs, rssMiB, anonMiB, fileMiB, threads, pooled;
};

// Every drawing on the screen: a damage object on the root window collects
// what is drawn into any window and reports once each time it turns
// non-empty; subtracting all of it arms the next report.
struct ScreenDamage
{
    Damage damage = 0;
    int notifyEvent = 0;
};

bool watchScreenDamage(Display *display, ScreenDamage *screen)
{
    int error = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(display, &screen->notifyEvent, &error) ||
        !XDamageQueryVersion(display, &major, &minor))
        return false;
    screen->notifyEvent += XDamageNotify;
    screen->damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
    return true;
}

// Threads of a process, and how many of them are named as Qt's pools name theirs.
std::pair<int, int> threadCount(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    int all = 0, pooled = 0;
    if (DIR *dir = opendir(tasks.c_str())) {
        while (const dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            ++all;
            std::ifstream comm(tasks + "/" + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            pooled += name == "Thread (pooled)" ? 1 : 0;
        }
        closedir(dir);
    }
    return {all, pooled};
}

std::string freshSandbox()
{
    char base[] = "/tmp/korvel-bench-XXXXXX";
    if (!mkdtemp(base))
        return {};
    const std::string root = base;
    mkdir((root + "/home").c_str(), 0700);
    mkdir((root + "/tmp").c_str(), 0700);
    if (const char *url = std::getenv("KORVEL_BENCH_CONFIG_URL")) {
        std::ofstream ini(root + "/home/korvelrdp.ini");
        ini << "[General]\nhost=" << url << "\n";
    }
    return root;
}

// One start: the time to the client's first mapped top-level window and to
// its first frame, and its resident memory two seconds after the map; false
// when it failed.
bool runOnce(Display *display, const ScreenDamage &screen, Program &program)
{
    const std::string sandbox = freshSandbox();
    if (sandbox.empty())
        return false;
    XDamageSubtract(display, screen.damage, None, None);
    XSync(display, True); // drop events of earlier runs
    const long long start = monotonicNs();
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", (sandbox + "/home").c_str(), 1);
        setenv("TMPDIR", (sandbox + "/tmp").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (sandbox + "/tmp").c_str(), 1);
        unsetenv("QT_QPA_PLATFORM");
        if (program.withGl)
            setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 1);
        else if (program.withoutGl)
            setenv("QT_XCB_GL_INTEGRATION", "none", 1);
        else
            unsetenv("QT_XCB_GL_INTEGRATION");
        if (program.withoutRequest)
            setenv("KORVEL_BENCH_NO_REQUEST", "1", 1);
        else
            unsetenv("KORVEL_BENCH_NO_REQUEST");
        execl(program.path.c_str(), program.path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    long long mapped = -1, drawn = -1;
    Window window = None;
    while (drawn < 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == screen.notifyEvent) {
            XDamageSubtract(display, screen.damage, None, None);
            if (mapped >= 0)
                drawn = monotonicNs();
        } else if (event.type == MapNotify && !event.xmap.override_redirect && mapped < 0 &&
                   windowPid(display, event.xmap.window) == child) {
            mapped = monotonicNs();
            window = event.xmap.window;
        }
    }
    usleep(2000000);
    const Resident rss = residentMiB(child);
    const std::pair<int, int> threads = threadCount(child);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    waitForDestroy(display, window);
    const std::string cleanup = "rm -rf '" + sandbox + "'";
    if (std::system(cleanup.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", sandbox.c_str());
    program.ms.push_back(double(mapped - start) / 1e6);
    program.frameMs.push_back(double(drawn - start) / 1e6);
    program.rssMiB.push_back(rss.total);
    program.anonMiB.push_back(rss.anon);
    program.fileMiB.push_back(rss.file);
    program.threads.push_back(threads.first);
    program.pooled.push_back(threads.second);
    return rss.total > 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <runs> <label>=<program>...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<Program> programs;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        Program p;
        p.label = arg.substr(0, eq);
        p.path = arg.substr(eq + 1);
        const auto endsWith = [&p](const std::string &end) {
            return p.label.size() > end.size() &&
                   p.label.compare(p.label.size() - end.size(), end.size(), end) == 0;
        };
        p.withGl = endsWith("+gl");
        p.withoutGl = endsWith("-nogl");
        p.withoutRequest = endsWith("-norequest");
        programs.push_back(p);
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    ScreenDamage screen;
    if (!watchScreenDamage(display, &screen)) {
        std::fprintf(stderr, "no DAMAGE extension\n");
        return 1;
    }
    const int warmup = 2;
    for (int i = 0; i < warmup + runs; ++i) {
        for (Program &p : programs) {
            if (!runOnce(display, screen, p)) {
                std::fprintf(stderr, "a start of %s failed\n", p.label.c_str());
                return 1;
            }
            if (i < warmup) {
                p.ms.clear();
                p.frameMs.clear();
                p.rssMiB.clear();
                p.anonMiB.clear();
                p.fileMiB.clear();
                p.threads.clear();
                p.pooled.clear();
            }
        }
    }
    // The client against the form floor, the window the forms themselves
    // make: exec to first frame and resident memory. The older floors'
    // ratios (the like-for-like window with one label, with and without its
    // request; the pooled threads) are printed for information only.
    const double frameTarget = 1.15, memoryTarget = 1.15;
    const Program &floor = programs.front();
    for (const Program &p : programs) {
        const double timeRatio = median(p.ms) / median(floor.ms);
        const double frameRatio = median(p.frameMs) / median(floor.frameMs);
        const double memoryRatio = median(p.rssMiB) / median(floor.rssMiB);
        std::printf("X11 start-up, %-15s exec to first MapNotify %.1f ms (ratio %.3f vs %s), "
                    "first frame %.1f ms (ratio %.3f), "
                    "resident 2 s after %.1f MiB (ratio %.3f; anonymous %.1f, file-backed %.1f), "
                    "threads %.0f with %.0f pooled",
                    p.label.c_str(), median(p.ms), timeRatio, floor.label.c_str(),
                    median(p.frameMs), frameRatio, median(p.rssMiB), memoryRatio,
                    median(p.anonMiB), median(p.fileMiB), median(p.threads), median(p.pooled));
        if (p.label == "korvelia") {
            std::printf(": first frame target <= %.2f %s, memory target <= %.2f %s",
                        frameTarget, frameRatio <= frameTarget ? "PASS" : "FAIL", memoryTarget,
                        memoryRatio <= memoryTarget ? "PASS" : "FAIL");
            for (const char *older : {"formfloor+request", "floor", "floor-norequest"}) {
                const auto other =
                    std::find_if(programs.begin(), programs.end(),
                                 [older](const Program &o) { return o.label == older; });
                if (other == programs.end())
                    continue;
                std::printf("; vs %s (information) first frame %.3f, MapNotify %.3f, memory %.3f, "
                            "pooled threads %.0f vs %.0f",
                            older, median(p.frameMs) / median(other->frameMs),
                            median(p.ms) / median(other->ms),
                            median(p.rssMiB) / median(other->rssMiB), median(p.pooled),
                            median(other->pooled));
            }
        }
        std::printf("\n");
    }
    XCloseDisplay(display);
    return 0;
}
