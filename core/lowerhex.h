#pragma once

#include <QString>
#include <cstddef>

// size bytes at bytes as lower-case hexadecimal text, two digits per byte,
// without separators (QByteArray::toHex); never a null string, also for no
// bytes. size stays below 2^30, so that the text fits in one string.
QString lowerHex(const unsigned char *bytes, std::size_t size);
