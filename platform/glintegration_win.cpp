#include "platform/glintegration.h"

void skipUnusedGlIntegration()
{
    // The Windows platform plug-in loads OpenGL only when a window asks for it.
}
