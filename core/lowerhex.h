#pragma once

#include <cstddef>
#include <string>

// size bytes at bytes as lower-case hexadecimal text, two digits per byte,
// without separators. Plain C++, so that it can be checked without Qt.
std::string lowerHex(const unsigned char *bytes, std::size_t size);
