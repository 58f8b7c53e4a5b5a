#include "platform/glintegration.h"

#include <cstdlib>

void skipUnusedGlIntegration()
{
    // No overwrite: a value the user set, even an empty one, stands.
    setenv("QT_XCB_GL_INTEGRATION", "none", 0);
}
