// The system's own data protection for the current user: what the Remote
// Desktop client reads back from "password 51:b:".
#include "platform/dataprotection.h"

#include <windows.h>

#include <wincrypt.h>

namespace dataprotection {
namespace {

Result failure(std::uint32_t error)
{
    Result result;
    result.error = error;
    return result;
}

// The blob handed to the system; its size field is 32 bits wide.
bool inputBlob(const unsigned char *data, std::size_t size, DATA_BLOB &blob)
{
    static BYTE empty = 0;
    if ((!data && size > 0) || size > MAXDWORD)
        return false;
    blob.cbData = DWORD(size);
    blob.pbData = data ? const_cast<BYTE *>(data) : &empty;
    return true;
}

// Moves the system's output into a Result and frees it; wipe for plain text.
Result takeOutput(DATA_BLOB &out, bool wipe)
{
    Result result;
    result.ok = true;
    result.bytes.assign(out.pbData, out.pbData + out.cbData);
    if (wipe)
        SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return result;
}

} // namespace

Result protectData(const unsigned char *data, std::size_t size)
{
    DATA_BLOB in{};
    if (!inputBlob(data, size, in))
        return failure(ERROR_INVALID_PARAMETER);
    DATA_BLOB out{};
    if (!CryptProtectData(&in, L"psw", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out))
        return failure(GetLastError());
    return takeOutput(out, false);
}

Result unprotectData(const unsigned char *blob, std::size_t size)
{
    DATA_BLOB in{};
    if (!inputBlob(blob, size, in))
        return failure(ERROR_INVALID_PARAMETER);
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        return failure(GetLastError());
    return takeOutput(out, true);
}

} // namespace dataprotection
