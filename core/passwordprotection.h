#pragma once

#include <QString>

// The password's UTF-16 little-endian code units protected for the current
// user, as the value of "password 51:b:": lower-case hexadecimal, two digits
// per byte. A null string when the protection fails (then the debug line
// "CryptProtectData failed" with the error code).
QString protectPassword(const QString &password);
