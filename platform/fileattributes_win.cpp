#include "platform/fileattributes.h"

#include "platform/widepath_win.h"

#include <windows.h>

bool markSettingsFile(const std::u16string &path, std::uint32_t &error)
{
    std::wstring wide;
    if (!widePath(path, wide)) {
        error = ERROR_INVALID_NAME;
        return false;
    }
    // Exactly these two: every other attribute, read-only included, is cleared.
    if (!SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) {
        error = GetLastError();
        return false;
    }
    error = ERROR_SUCCESS;
    return true;
}
