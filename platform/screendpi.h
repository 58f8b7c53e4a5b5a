#pragma once

// The screen's logical horizontal DPI as an integer (96 at 100 % scaling,
// 120 at 125 %); 0 when the system cannot tell.
int screenLogicalDpi();
