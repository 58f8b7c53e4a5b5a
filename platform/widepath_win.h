#pragma once

#include <string>

// A path for the system's wide-character calls, with backslashes for forward
// slashes. False when the path holds a 0 code unit: the system would stop
// there and act on a shorter, different path.
inline bool widePath(const std::u16string &path, std::wstring &wide)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide characters are UTF-16 units");
    wide.clear();
    wide.reserve(path.size());
    for (const char16_t unit : path) {
        if (unit == u'\0')
            return false;
        wide += unit == u'/' ? L'\\' : wchar_t(unit);
    }
    return true;
}
