#pragma once

// Registers the built-in bundle (images under ":/img/", the default
// configuration at the root). Returns 1.
int initResources();
