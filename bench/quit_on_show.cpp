// Preloaded into a program to time it from exec to its first shown top-level
// window. The launcher puts its clock reading before exec into
// KORVEL_BENCH_T0 and a pipe on descriptor 3; the hook writes the elapsed
// nanoseconds there and lets the program quit through its own event loop.
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <unistd.h>

void QWidget::setVisible(bool visible)
{
    using Real = void (*)(QWidget *, bool);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_ZN7QWidget10setVisibleEb"));
    static bool shown = false;
    real(this, visible);
    if (!visible || !isWindow() || shown)
        return;
    shown = true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char *t0 = std::getenv("KORVEL_BENCH_T0");
    if (t0) {
        const long long elapsed = now.tv_sec * 1000000000LL + now.tv_nsec - std::atoll(t0);
        char line[32];
        const int n = std::snprintf(line, sizeof line, "%lld\n", elapsed);
        if (write(3, line, size_t(n)) != n)
            std::perror("quit_on_show");
    }
    QMetaObject::invokeMethod(qApp, "quit", Qt::QueuedConnection);
}
