#include "platform/regularfile.h"

#include "platform/widepath_win.h"

#include <windows.h>

#include <cstdint>
#include <fcntl.h>
#include <io.h>

int openRegularFile(const std::u16string &path, std::uint32_t &error)
{
    std::wstring wide;
    if (!widePath(path, wide)) {
        error = ERROR_INVALID_NAME;
        return -1;
    }
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder is not opened at all; a
    // pipe's client end opens at once or fails (ERROR_PIPE_BUSY).
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return -1;
    }
    // A pipe, a console or another character device is no file on disk.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        error = ERROR_BAD_FILE_TYPE;
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        error = ERROR_TOO_MANY_OPEN_FILES;
        return -1;
    }
    error = ERROR_SUCCESS;
    return fd;
}
