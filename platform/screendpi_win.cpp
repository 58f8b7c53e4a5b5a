#include "platform/screendpi.h"

#include <windows.h>

int screenLogicalDpi()
{
    // The whole screen's device context: no window of ours is needed.
    HDC screen = GetDC(nullptr);
    if (!screen)
        return 0;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 0;
}
