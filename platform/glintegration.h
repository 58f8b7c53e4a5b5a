#pragma once

// The program draws nothing with OpenGL. On X11, Qt would still load its GL
// integration and with it the system's OpenGL driver at start-up (tens of
// milliseconds and of megabytes with a software driver). Called once before
// the application object is made, this tells Qt to load none, unless the user
// has chosen one (QT_XCB_GL_INTEGRATION set). Translucent windows keep their
// 32-bit visual, which Qt picks without GL. Does nothing where Qt loads no GL
// integration of its own at start (Windows).
void skipUnusedGlIntegration();
