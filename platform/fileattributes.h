#pragma once

#include <cstdint>
#include <string>

// Marks the settings file as the system's private settings file: on Windows
// exactly the hidden and system attributes (every other attribute cleared);
// elsewhere readable and writable by its owner only.
//
// path: the full path as UTF-16 code units, with the system's separators.
// Returns true on success; false with error set to the system's error code
// (a missing file is such a failure and changes nothing).
bool markSettingsFile(const std::u16string &path, std::uint32_t &error);
