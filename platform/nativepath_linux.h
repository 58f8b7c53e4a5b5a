#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

// A path or argument in the file system's encoding, for the system's calls.
// False when it holds a 0 code unit: the system would stop there and act on
// a shorter, different name.
inline bool nativePath(const std::u16string &text, QByteArray &native)
{
    if (text.find(u'\0') != std::u16string::npos)
        return false;
    native = QFile::encodeName(QString::fromStdU16String(text));
    return true;
}
