#include "platform/privatefile.h"

#include "platform/widepath_win.h"

#include <windows.h>

#include <cstdint>
#include <fcntl.h>
#include <io.h>

int createPrivateFile(const std::u16string &path, std::uint32_t &error)
{
    std::wstring wide;
    if (!widePath(path, wide)) {
        error = ERROR_INVALID_NAME;
        return -1;
    }
    // CREATE_NEW fails on any existing entry, a link included, so nothing
    // planted at the path is ever opened. The default security of the user's
    // own temporary folder keeps the file the user's; no other process may
    // open it while it is being written.
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return -1;
    }
    // Binary: the bytes go to the file exactly as written, no CR before LF.
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        // The run-time library has no descriptor left for it.
        CloseHandle(handle);
        DeleteFileW(wide.c_str());
        error = ERROR_TOO_MANY_OPEN_FILES;
        return -1;
    }
    error = ERROR_SUCCESS;
    return fd;
}
