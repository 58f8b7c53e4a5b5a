// The Windows platform layer against the system's own calls: data protection,
// the settings file's attributes, the screen's DPI, the private file, the
// detached start of a program and the end of TCP connections. Plain C++ and Win32, no Qt; prints one line
// per failed check and exits non-zero when any check failed.
#include "platform/dataprotection.h"
#include "platform/fileattributes.h"
#include "platform/privatefile.h"
#include "platform/processlaunch.h"
#include "platform/regularfile.h"
#include "platform/screendpi.h"
#include "platform/tcpconnections.h"

#include <winsock2.h>

#include <windows.h>

#include <shellapi.h>

#include <wincrypt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

int gChecks = 0;
int gFailures = 0;
const char *gCase = "";

void check(bool ok, const char *what, int line, const std::string &detail = std::string())
{
    ++gChecks;
    if (ok)
        return;
    ++gFailures;
    std::printf("FAIL %s (line %d): %s%s%s\n", gCase, line, what, detail.empty() ? "" : ": ",
                detail.c_str());
}

// Each operand is evaluated once.
template <typename A, typename E>
void checkEqual(const A &actual, const E &expected, const char *what, int line)
{
    const bool same = actual == expected;
    check(same, what, line,
          same ? std::string()
               : "got " + std::to_string(actual) + ", expected " + std::to_string(expected));
}

#define CHECK(condition) check((condition), #condition, __LINE__)
#define CHECK_EQ(actual, expected) checkEqual((actual), (expected), #actual " == " #expected, __LINE__)

std::u16string toU16(const std::wstring &wide)
{
    return std::u16string(wide.begin(), wide.end());
}

std::wstring toWide(const std::u16string &text)
{
    return std::wstring(text.begin(), text.end());
}

Bytes utf16Le(const std::u16string &text)
{
    Bytes bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

bool underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The user's temporary folder as the caller builds paths in it: forward
// slashes, no trailing slash.
std::u16string tempFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    std::u16string folder = toU16(std::wstring(buffer, length));
    for (char16_t &unit : folder) {
        if (unit == u'\\')
            unit = u'/';
    }
    while (!folder.empty() && folder.back() == u'/')
        folder.pop_back();
    return folder;
}

// A folder of this run's own inside the temporary folder.
std::u16string makeWorkFolder()
{
    const std::u16string folder =
        tempFolder() + u"/korvel-platform-test-" + toU16(std::to_wstring(GetCurrentProcessId()));
    CreateDirectoryW(toWide(folder).c_str(), nullptr);
    return folder;
}

bool writeWholeFile(const std::u16string &path, const Bytes &bytes)
{
    HANDLE file = CreateFileW(toWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

Bytes readWholeFile(const std::u16string &path)
{
    Bytes bytes;
    HANDLE file = CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    unsigned char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    CloseHandle(file);
    return bytes;
}

void removeFile(const std::u16string &path)
{
    SetFileAttributesW(toWide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(toWide(path).c_str());
}

bool exists(const std::u16string &path)
{
    return GetFileAttributesW(toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The import slots through which this program (the platform files included)
// reaches the system's functions. Swapping a slot for a while lets a check
// see the exact arguments of a call, or make the system's call fail.
extern "C" {
extern void *__imp_CryptProtectData;
extern void *__imp_CryptUnprotectData;
extern void *__imp_SetFileAttributesW;
extern void *__imp_GetDC;
extern void *__imp_ReleaseDC;
}

class ImportSwap
{
public:
    ImportSwap(void *&slot, void *replacement) : mSlot(slot), mOriginal(slot)
    {
        VirtualProtect(&mSlot, sizeof mSlot, PAGE_READWRITE, &mProtection);
        mSlot = replacement;
    }
    ~ImportSwap()
    {
        mSlot = mOriginal;
        DWORD unused = 0;
        VirtualProtect(&mSlot, sizeof mSlot, mProtection, &unused);
    }
    ImportSwap(const ImportSwap &) = delete;
    ImportSwap &operator=(const ImportSwap &) = delete;
    template <typename Function> Function original() const
    {
        return reinterpret_cast<Function>(mOriginal);
    }

private:
    void *&mSlot;
    void *mOriginal;
    DWORD mProtection = 0;
};

template <typename Function> void *asSlot(Function function)
{
    return reinterpret_cast<void *>(function);
}

// ---------------------------------------------------------------------------
// Data protection

// What the Remote Desktop client does with the blob: the system's own call.
void checkSystemReadsBack(const Bytes &blob, const Bytes &plain)
{
    DATA_BLOB in{DWORD(blob.size()), const_cast<BYTE *>(blob.data())};
    DATA_BLOB out{};
    LPWSTR description = nullptr;
    const BOOL ok = CryptUnprotectData(&in, &description, nullptr, nullptr, nullptr,
                                       CRYPTPROTECT_UI_FORBIDDEN, &out);
    CHECK(ok);
    if (!ok)
        return;
    CHECK(Bytes(out.pbData, out.pbData + out.cbData) == plain);
    CHECK(description && std::wcscmp(description, L"psw") == 0);
    LocalFree(out.pbData);
    LocalFree(description);
}

using ProtectFunction = BOOL(WINAPI *)(DATA_BLOB *, LPCWSTR, DATA_BLOB *, PVOID,
                                         CRYPTPROTECT_PROMPTSTRUCT *, DWORD, DATA_BLOB *);
using UnprotectFunction = BOOL(WINAPI *)(DATA_BLOB *, LPWSTR *, DATA_BLOB *, PVOID,
                                           CRYPTPROTECT_PROMPTSTRUCT *, DWORD, DATA_BLOB *);

struct ProtectCall
{
    int count = 0;
    std::wstring description;
    bool hadDescription = false, hadEntropy = false, hadReserved = false, hadPrompt = false;
    DWORD flags = 0;
    ProtectFunction real = nullptr;
} gProtectCall;

BOOL WINAPI recordingProtect(DATA_BLOB *in, LPCWSTR description, DATA_BLOB *entropy,
                             PVOID reserved, CRYPTPROTECT_PROMPTSTRUCT *prompt, DWORD flags,
                             DATA_BLOB *out)
{
    ++gProtectCall.count;
    gProtectCall.hadDescription = description != nullptr;
    gProtectCall.description = description ? description : L"";
    gProtectCall.hadEntropy = entropy != nullptr;
    gProtectCall.hadReserved = reserved != nullptr;
    gProtectCall.hadPrompt = prompt != nullptr;
    gProtectCall.flags = flags;
    return gProtectCall.real(in, description, entropy, reserved, prompt, flags, out);
}

DWORD gFakeCode = 0;

BOOL WINAPI failingProtect(DATA_BLOB *, LPCWSTR, DATA_BLOB *, PVOID, CRYPTPROTECT_PROMPTSTRUCT *,
                           DWORD, DATA_BLOB *out)
{
    out->cbData = 0;
    out->pbData = nullptr;
    SetLastError(gFakeCode);
    return FALSE;
}

BOOL WINAPI failingUnprotect(DATA_BLOB *, LPWSTR *, DATA_BLOB *, PVOID,
                             CRYPTPROTECT_PROMPTSTRUCT *, DWORD, DATA_BLOB *out)
{
    out->cbData = 0;
    out->pbData = nullptr;
    SetLastError(gFakeCode);
    return FALSE;
}

// The call's exact form: the description "psw", no entropy, nothing
// reserved, no prompt, and never a dialog.
void protectCallForm()
{
    gCase = "protectCallForm";
    const Bytes plain = utf16Le(u"Pilot_Entry728");
    ImportSwap swap(__imp_CryptProtectData, asSlot(&recordingProtect));
    gProtectCall = ProtectCall();
    gProtectCall.real = swap.original<ProtectFunction>();
    const dataprotection::Result result = dataprotection::protectData(plain.data(), plain.size());
    CHECK(result.ok);
    CHECK_EQ(gProtectCall.count, 1);
    CHECK(gProtectCall.hadDescription && gProtectCall.description == L"psw");
    CHECK(!gProtectCall.hadEntropy);
    CHECK(!gProtectCall.hadReserved);
    CHECK(!gProtectCall.hadPrompt);
    CHECK_EQ(gProtectCall.flags, DWORD(CRYPTPROTECT_UI_FORBIDDEN));
}

// Codes the system may give that the emulation never does.
void anySystemCodeIsReported()
{
    gCase = "anySystemCodeIsReported";
    const Bytes plain = utf16Le(u"secret");
    for (const DWORD code : {DWORD(0x8009000B), DWORD(ERROR_NOT_ENOUGH_MEMORY), DWORD(1234)}) {
        gFakeCode = code;
        {
            ImportSwap swap(__imp_CryptProtectData, asSlot(&failingProtect));
            const dataprotection::Result result =
                dataprotection::protectData(plain.data(), plain.size());
            CHECK(!result.ok);
            CHECK_EQ(result.error, std::uint32_t(code));
            CHECK(result.bytes.empty());
        }
        {
            ImportSwap swap(__imp_CryptUnprotectData, asSlot(&failingUnprotect));
            const dataprotection::Result result =
                dataprotection::unprotectData(plain.data(), plain.size());
            CHECK(!result.ok);
            CHECK_EQ(result.error, std::uint32_t(code));
        }
    }
}

void protectsPasswords()
{
    const std::u16string passwords[] = {
        u"Pilot_Entry728",
        u"\u043F\u0430\u0440\u043E\u043B\u044C \u0031\u0421!", // Cyrillic and a blank
        u"x",
        std::u16string(700, u'\u044F'),
    };
    for (const std::u16string &password : passwords) {
        gCase = "protectsPasswords";
        const Bytes plain = utf16Le(password);
        const dataprotection::Result result = dataprotection::protectData(plain.data(), plain.size());
        CHECK(result.ok);
        CHECK_EQ(result.error, 0u);
        if (!result.ok)
            continue;
        CHECK(!result.bytes.empty());
        CHECK(result.bytes != plain);
        checkSystemReadsBack(result.bytes, plain);

        const dataprotection::Result back =
            dataprotection::unprotectData(result.bytes.data(), result.bytes.size());
        CHECK(back.ok);
        CHECK(back.bytes == plain);
    }
}

// The system may or may not protect nothing; either way the status is sound.
void emptyPasswordStatus()
{
    gCase = "emptyPasswordStatus";
    const unsigned char none[1] = {0};
    const dataprotection::Result result = dataprotection::protectData(none, 0);
    if (result.ok) {
        const dataprotection::Result back =
            dataprotection::unprotectData(result.bytes.data(), result.bytes.size());
        CHECK(back.ok);
        CHECK(back.bytes.empty());
    } else {
        CHECK(result.error != 0u);
        CHECK(result.bytes.empty());
    }
    std::printf("note: protecting an empty password %s (status %lu)\n",
                result.ok ? "succeeds" : "fails", static_cast<unsigned long>(result.error));
}

void failureCarriesSystemCode()
{
    gCase = "failureCarriesSystemCode";
    Bytes garbage(64);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<unsigned char>(i * 37 + 11);

    // The code the system itself gives for these bytes.
    DATA_BLOB in{DWORD(garbage.size()), garbage.data()};
    DATA_BLOB out{};
    SetLastError(ERROR_SUCCESS);
    CHECK(!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                              &out));
    const DWORD systemCode = GetLastError();
    CHECK(systemCode != 0u);

    // A stale code from before the call must not be what is reported.
    const DWORD stale = 0x2A2A;
    SetLastError(stale);
    const dataprotection::Result result =
        dataprotection::unprotectData(garbage.data(), garbage.size());
    CHECK(!result.ok);
    CHECK_EQ(result.error, systemCode);
    CHECK(result.error != stale);
    CHECK(result.bytes.empty());

    const dataprotection::Result nullProtect = dataprotection::protectData(nullptr, 4);
    CHECK(!nullProtect.ok);
    CHECK_EQ(nullProtect.error, std::uint32_t(ERROR_INVALID_PARAMETER));
    const dataprotection::Result nullUnprotect = dataprotection::unprotectData(nullptr, 4);
    CHECK(!nullUnprotect.ok);
    CHECK_EQ(nullUnprotect.error, std::uint32_t(ERROR_INVALID_PARAMETER));
}

// ---------------------------------------------------------------------------
// The settings file's attributes

// Attributes this file system reports for every regular file whatever was set
// (an emulation may report the archive bit always); none on Windows.
DWORD forcedAttributes(const std::u16string &probe)
{
    SetFileAttributesW(toWide(probe).c_str(), FILE_ATTRIBUTE_NORMAL);
    const DWORD reported = GetFileAttributesW(toWide(probe).c_str());
    return reported == INVALID_FILE_ATTRIBUTES ? 0 : (reported & ~DWORD(FILE_ATTRIBUTE_NORMAL));
}

// What a file reports after its attributes were set to "none".
DWORD plainAttributes(DWORD forced)
{
    return forced ? forced : DWORD(FILE_ATTRIBUTE_NORMAL);
}

std::u16string backslashed(std::u16string path)
{
    for (char16_t &unit : path) {
        if (unit == u'/')
            unit = u'\\';
    }
    return path;
}

using SetAttributesFunction = BOOL(WINAPI *)(LPCWSTR, DWORD);

struct AttributesCall
{
    int count = 0;
    std::wstring path;
    DWORD attributes = 0;
    SetAttributesFunction real = nullptr;
} gAttributesCall;

BOOL WINAPI recordingSetAttributes(LPCWSTR path, DWORD attributes)
{
    ++gAttributesCall.count;
    gAttributesCall.path = path;
    gAttributesCall.attributes = attributes;
    return gAttributesCall.real(path, attributes);
}

// What the system is asked for, also where it reports more than was set.
void settingsFileCallForm(const std::u16string &folder)
{
    gCase = "settingsFileCallForm";
    const std::u16string path = folder + u"/korvelrdp.ini";
    CHECK(writeWholeFile(path, Bytes{'x'}));
    {
        ImportSwap swap(__imp_SetFileAttributesW, asSlot(&recordingSetAttributes));
        gAttributesCall = AttributesCall();
        gAttributesCall.real = swap.original<SetAttributesFunction>();
        std::uint32_t error = 99;
        CHECK(markSettingsFile(path, error));
        CHECK_EQ(gAttributesCall.count, 1);
        CHECK_EQ(gAttributesCall.attributes, DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
        CHECK(gAttributesCall.path == toWide(backslashed(path)));
    }
    removeFile(path);
}

void marksSettingsFileExactly(const std::u16string &folder)
{
    gCase = "marksSettingsFileExactly";
    const std::u16string path = folder + u"/korvelrdp.ini";
    const Bytes content = {'[', 'G', 'e', 'n', 'e', 'r', 'a', 'l', ']', '\r', '\n'};
    CHECK(writeWholeFile(path, content));
    const DWORD forced = forcedAttributes(path);
    if (forced)
        std::printf("note: the file system reports attributes 0x%lx on every file\n",
                    static_cast<unsigned long>(forced));
    const DWORD wanted = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

    // The caller's form (forward slashes) and the system's own.
    for (const std::u16string &given : {path, backslashed(path)}) {
        const DWORD before = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
        CHECK(SetFileAttributesW(toWide(path).c_str(), before));
        CHECK(GetFileAttributesW(toWide(path).c_str()) & FILE_ATTRIBUTE_READONLY);
        std::uint32_t error = 99;
        CHECK(markSettingsFile(given, error));
        CHECK_EQ(error, 0u);
        CHECK_EQ(GetFileAttributesW(toWide(path).c_str()), wanted | forced);
        CHECK(readWholeFile(path) == content);
    }

    // A 0 inside the path must not make the call act on the shorter path.
    SetFileAttributesW(toWide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    std::u16string withZero = path;
    withZero += u'\0';
    withZero += u"x";
    std::uint32_t error = 0;
    CHECK(!markSettingsFile(withZero, error));
    CHECK_EQ(error, std::uint32_t(ERROR_INVALID_NAME));
    CHECK_EQ(GetFileAttributesW(toWide(path).c_str()), plainAttributes(forced));
    removeFile(path);
}

void missingSettingsFile(const std::u16string &folder)
{
    gCase = "missingSettingsFile";
    const std::u16string absent = folder + u"/absent.ini";
    std::uint32_t error = 0;
    CHECK(!markSettingsFile(absent, error));
    CHECK_EQ(error, std::uint32_t(ERROR_FILE_NOT_FOUND));
    CHECK(!exists(absent));

    const std::u16string noFolder = folder + u"/no-such-folder/korvelrdp.ini";
    error = 0;
    CHECK(!markSettingsFile(noFolder, error));
    CHECK_EQ(error, std::uint32_t(ERROR_PATH_NOT_FOUND));
}

// ---------------------------------------------------------------------------
// The screen's DPI

const wchar_t desktopKey[] = L"Control Panel\\Desktop";

bool setLogPixels(DWORD dpi)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, desktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const LONG status = RegSetValueExW(key, L"LogPixels", 0, REG_DWORD,
                                       reinterpret_cast<const BYTE *>(&dpi), sizeof dpi);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// The DPI a new process of this program reads (its exit code).
int dpiOfNewProcess()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" --report-dpi";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return -1;
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = DWORD(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(code);
}

using GetDcFunction = HDC(WINAPI *)(HWND);
using ReleaseDcFunction = int(WINAPI *)(HWND, HDC);

struct DcCalls
{
    int gets = 0, releases = 0;
    bool windowGiven = false, releaseMatches = true;
    HDC dc = nullptr;
    GetDcFunction realGet = nullptr;
    ReleaseDcFunction realRelease = nullptr;
} gDcCalls;

HDC WINAPI recordingGetDc(HWND window)
{
    ++gDcCalls.gets;
    gDcCalls.windowGiven = gDcCalls.windowGiven || window != nullptr;
    gDcCalls.dc = gDcCalls.realGet(window);
    return gDcCalls.dc;
}

int WINAPI recordingReleaseDc(HWND window, HDC dc)
{
    ++gDcCalls.releases;
    gDcCalls.releaseMatches = gDcCalls.releaseMatches && window == nullptr && dc == gDcCalls.dc;
    return gDcCalls.realRelease(window, dc);
}

HDC WINAPI noScreen(HWND)
{
    return nullptr;
}

// The screen's context is asked for without a window and always given back.
void screenContextReleased()
{
    gCase = "screenContextReleased";
    {
        ImportSwap get(__imp_GetDC, asSlot(&recordingGetDc));
        ImportSwap release(__imp_ReleaseDC, asSlot(&recordingReleaseDc));
        gDcCalls = DcCalls();
        gDcCalls.realGet = get.original<GetDcFunction>();
        gDcCalls.realRelease = release.original<ReleaseDcFunction>();
        CHECK(screenLogicalDpi() > 0);
        CHECK_EQ(gDcCalls.gets, 1);
        CHECK_EQ(gDcCalls.releases, 1);
        CHECK(!gDcCalls.windowGiven);
        CHECK(gDcCalls.releaseMatches);
    }
    // Without a screen context the system cannot tell.
    ImportSwap get(__imp_GetDC, asSlot(&noScreen));
    CHECK_EQ(screenLogicalDpi(), 0);
}

void screenDpi()
{
    gCase = "screenDpi";
    const int dpi = screenLogicalDpi();
    CHECK(dpi > 0);
    std::printf("note: this screen's logical DPI is %d\n", dpi);
    // A new process reads the scaling the user set; under the emulation the
    // setting takes effect at once, on Windows only after signing in again.
    if (!underWine())
        return;
    for (const DWORD wanted : {120u, 144u}) {
        CHECK(setLogPixels(wanted));
        CHECK_EQ(dpiOfNewProcess(), int(wanted));
    }
    CHECK(setLogPixels(96));
    CHECK_EQ(dpiOfNewProcess(), 96);
}

// ---------------------------------------------------------------------------
// The private file

void privateFileWrittenAndReadBack()
{
    gCase = "privateFileWrittenAndReadBack";
    const std::u16string path = tempFolder() + u"/korvel_session_id (" +
                                toU16(std::to_wstring(GetCurrentProcessId())) + u")";
    removeFile(path);
    std::uint32_t error = 99;
    const int fd = createPrivateFile(path, error);
    CHECK(fd >= 0);
    CHECK_EQ(error, 0u);
    if (fd < 0)
        return;

    // No other opener while it is being written.
    HANDLE other = CreateFileW(toWide(path).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(other == INVALID_HANDLE_VALUE);
    CHECK_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    if (other != INVALID_HANDLE_VALUE)
        CloseHandle(other);

    // LF bytes and a ^Z: a text-mode descriptor would change or stop at them.
    const Bytes bytes = {0xFF, 0xFE, 'a', 0, ':', 0, '\r', 0, '\n', 0, '\n', '\n', 0x1A, 'z', 0};
    CHECK_EQ(_write(fd, bytes.data(), unsigned(bytes.size())), int(bytes.size()));
    CHECK_EQ(_close(fd), 0);
    CHECK(readWholeFile(path) == bytes);

    // A second exclusive create of the same path, in either form, fails and
    // leaves the file as it was.
    for (const std::u16string &again : {path, backslashed(path)}) {
        error = 0;
        const int second = createPrivateFile(again, error);
        CHECK_EQ(second, -1);
        CHECK_EQ(error, std::uint32_t(ERROR_FILE_EXISTS));
        if (second >= 0)
            _close(second);
        CHECK(readWholeFile(path) == bytes);
    }
    removeFile(path);

    // A 0 inside the path: nothing is created at the shorter path.
    std::u16string withZero = path;
    withZero += u'\0';
    withZero += u"x";
    error = 0;
    CHECK_EQ(createPrivateFile(withZero, error), -1);
    CHECK_EQ(error, std::uint32_t(ERROR_INVALID_NAME));
    CHECK(!exists(path));
}

void missingFolderForPrivateFile(const std::u16string &folder)
{
    gCase = "missingFolderForPrivateFile";
    std::uint32_t error = 0;
    CHECK_EQ(createPrivateFile(folder + u"/no-such-folder/file (1)", error), -1);
    CHECK_EQ(error, std::uint32_t(ERROR_PATH_NOT_FOUND));
}

// A plain file opens for reading; a pipe, a device and a folder are refused
// at once, without waiting on them.
void onlyPlainFilesOpenForReading(const std::u16string &folder)
{
    gCase = "onlyPlainFilesOpenForReading";
    const std::u16string path = folder + u"/document (1).json";
    const Bytes bytes = {'{', '\r', '\n', 0x1A, '}'};
    {
        std::uint32_t error = 0;
        const int fd = createPrivateFile(path, error);
        CHECK(fd >= 0);
        if (fd >= 0) {
            CHECK_EQ(_write(fd, bytes.data(), unsigned(bytes.size())), int(bytes.size()));
            CHECK_EQ(_close(fd), 0);
        }
    }
    std::uint32_t error = 99;
    const int fd = openRegularFile(path, error);
    CHECK(fd >= 0);
    CHECK_EQ(error, 0u);
    if (fd >= 0) {
        // Binary: the CR LF and the ^Z come back as they were written.
        unsigned char back[16] = {};
        CHECK_EQ(_read(fd, back, sizeof back), int(bytes.size()));
        CHECK(Bytes(back, back + bytes.size()) == bytes);
        CHECK_EQ(_close(fd), 0);
    }
    removeFile(path);

    // A pipe with a free instance: its client end would open at once, and
    // a read would wait for the server to write.
    const std::wstring pipeName = L"\\\\.\\pipe\\korvel-config-" + std::to_wstring(GetCurrentProcessId());
    HANDLE server = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND,
                                     PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    CHECK(server != INVALID_HANDLE_VALUE);
    const std::u16string pipePath(pipeName.begin(), pipeName.end());
    struct Refused
    {
        std::u16string path;
        std::uint32_t expected;
    };
    const Refused refused[] = {
        {pipePath, ERROR_BAD_FILE_TYPE},
        {u"NUL", ERROR_BAD_FILE_TYPE},
        {folder, ERROR_ACCESS_DENIED},
        {folder + u"/no such file", ERROR_FILE_NOT_FOUND},
    };
    for (const Refused &one : refused) {
        error = 0;
        const int other = openRegularFile(one.path, error);
        CHECK_EQ(other, -1);
        CHECK_EQ(error, one.expected);
        if (other >= 0)
            _close(other);
    }
    if (server != INVALID_HANDLE_VALUE)
        CloseHandle(server);
}

// Links planted at the path by the test runner (outside the emulated system,
// which cannot make them itself): a dangling one and one to a file.
void plantedLinksAreNotOpened()
{
    gCase = "plantedLinksAreNotOpened";
    const char *dangling = std::getenv("KORVEL_DANGLING_LINK");
    const char *toFile = std::getenv("KORVEL_LINK_TO_FILE");
    const char *target = std::getenv("KORVEL_LINK_TARGET");
    if (!dangling || !toFile || !target) {
        std::printf("note: no planted links given; their case is left out\n");
        return;
    }
    auto fromAscii = [](const char *text) { return std::u16string(text, text + std::strlen(text)); };
    const Bytes before = readWholeFile(fromAscii(target));
    CHECK(!before.empty());
    for (const char *link : {dangling, toFile}) {
        std::uint32_t error = 0;
        const int fd = createPrivateFile(fromAscii(link), error);
        CHECK_EQ(fd, -1);
        CHECK_EQ(error, std::uint32_t(ERROR_FILE_EXISTS));
        if (fd >= 0)
            _close(fd);
    }
    CHECK(readWholeFile(fromAscii(target)) == before);
}


// ---------------------------------------------------------------------------
// The detached start

const wchar_t recordMode[] = L"--record-arguments";

// In the started copy of this program: its arguments after the mode and the
// record's path, as the C run-time's parser reads its command line, each
// ended by a 0 unit. Written beside and renamed, so the caller never reads a
// half-written record.
int recordArguments()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 3)
        return 2;
    Bytes bytes;
    for (int i = 3; i < count; ++i) {
        const Bytes one = utf16Le(toU16(arguments[i]));
        bytes.insert(bytes.end(), one.begin(), one.end());
        bytes.push_back(0);
        bytes.push_back(0);
    }
    const std::u16string record = toU16(arguments[2]);
    LocalFree(arguments);
    const std::u16string partial = record + u".partial";
    if (!writeWholeFile(partial, bytes))
        return 3;
    return MoveFileExW(toWide(partial).c_str(), toWide(record).c_str(), MOVEFILE_REPLACE_EXISTING)
               ? 0
               : 4;
}

std::u16string selfPath()
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return toU16(self);
}

Bytes waitForFile(const std::u16string &path)
{
    for (int i = 0; i < 600 && !exists(path); ++i)
        Sleep(100);
    return readWholeFile(path);
}

// Each argument reaches the new process exactly as given.
void argumentsArriveUnchanged(const std::u16string &folder)
{
    gCase = "argumentsArriveUnchanged";
    const std::vector<std::u16string> given = {
        u"C:/Users/pilot/AppData/Local/Temp/office 7 (8441270).rdp",
        u"",
        u"plain",
        u"say \"hi\"",
        u"trailing\\",
        u"trailing with blank\\",
        u"\\\\server\\share\\",
        u"a\\\\\"b",
        u"tab\there",
        u"\u0410\u0440\u0435\u043d\u0434\u0430 \u0441\u0435\u0440\u0432\u0435\u0440\u0430"};
    const std::u16string record = folder + u"/arguments.record";
    removeFile(record);
    std::vector<std::u16string> arguments = {toU16(recordMode), record};
    arguments.insert(arguments.end(), given.begin(), given.end());
    std::uint32_t error = 99;
    CHECK(startDetachedProcess(selfPath(), arguments, error));
    CHECK_EQ(error, 0u);

    Bytes expected;
    for (const std::u16string &argument : given) {
        const Bytes one = utf16Le(argument);
        expected.insert(expected.end(), one.begin(), one.end());
        expected.push_back(0);
        expected.push_back(0);
    }
    const Bytes received = waitForFile(record);
    CHECK(!received.empty());
    CHECK(received == expected);
    removeFile(record);
}

// Not found, no name, a 0 unit or a quote in the name, a 0 unit in an
// argument: nothing starts and the reason comes back.
void programNotStarted()
{
    gCase = "programNotStarted";
    struct Case
    {
        std::u16string program;
        std::u16string argument;
        DWORD expected;
    };
    std::u16string zeroName = u"cmd.exe";
    zeroName += u'\0';
    std::u16string zeroArgument = u"a";
    zeroArgument += u'\0';
    zeroArgument += u"b";
    const Case cases[] = {
        {u"korvel-no-such-program.exe", u"x", ERROR_FILE_NOT_FOUND},
        {u"", u"x", ERROR_INVALID_NAME},
        {zeroName, u"x", ERROR_INVALID_NAME},
        {u"cmd\".exe", u"x", ERROR_INVALID_NAME},
        {u"cmd.exe", zeroArgument, ERROR_INVALID_NAME},
    };
    for (const Case &one : cases) {
        std::uint32_t error = 0;
        CHECK(!startDetachedProcess(one.program, {one.argument}, error));
        CHECK_EQ(error, std::uint32_t(one.expected));
    }
}

// A loopback server and connections to it: the one open before the work
// began is kept, the work's own is shut down and the server sees its end, and
// one opened after the work was named is kept too.
void endsOnlyNewTcpConnections()
{
    gCase = "endsOnlyNewTcpConnections";
    WSADATA data;
    CHECK_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    CHECK_EQ(bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    CHECK_EQ(listen(listener, 4), 0);
    CHECK_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const std::uint16_t port = ntohs(address.sin_port);
    // A connection and the server's end of it, which waits at most 10 s for data.
    const auto connectOne = [&](SOCKET &client, SOCKET &server) {
        client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        CHECK_EQ(connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
        server = accept(listener, nullptr, nullptr);
        const DWORD waitMs = 10000;
        setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&waitMs),
                   sizeof waitMs);
    };
    SOCKET kept = INVALID_SOCKET, keptServer = INVALID_SOCKET;
    connectOne(kept, keptServer);
    CHECK_EQ(tcpConnectionsTo(port).size(), std::size_t(1));
    NewTcpConnections work;
    work.begin(port);
    SOCKET fresh = INVALID_SOCKET, freshServer = INVALID_SOCKET;
    connectOne(fresh, freshServer);
    CHECK_EQ(tcpConnectionsTo(port).size(), std::size_t(2));
    work.name();
    CHECK_EQ(work.named().size(), std::size_t(1));
    SOCKET later = INVALID_SOCKET, laterServer = INVALID_SOCKET;
    connectOne(later, laterServer);

    CHECK_EQ(work.shutDown(), 1);
    CHECK_EQ(work.shutDown(), 0);
    char byte = 0;
    CHECK_EQ(recv(freshServer, &byte, 1, 0), 0);
    const std::pair<SOCKET, SOCKET> stillOpen[] = {{kept, keptServer}, {later, laterServer}};
    for (const auto &[client, server] : stillOpen) {
        CHECK_EQ(send(client, "k", 1, 0), 1);
        CHECK_EQ(recv(server, &byte, 1, 0), 1);
    }
    for (SOCKET one : {kept, keptServer, fresh, freshServer, later, laterServer, listener})
        closesocket(one);
    WSACleanup();
}

} // namespace

int main(int argc, char **argv)
{
    // As the client itself runs: aware of the screen's scaling.
    SetProcessDPIAware();
    if (argc > 1 && std::strcmp(argv[1], "--report-dpi") == 0)
        return screenLogicalDpi();
    if (argc > 2 && std::strcmp(argv[1], "--record-arguments") == 0)
        return recordArguments();

    const std::u16string folder = makeWorkFolder();
    protectsPasswords();
    emptyPasswordStatus();
    failureCarriesSystemCode();
    protectCallForm();
    anySystemCodeIsReported();
    marksSettingsFileExactly(folder);
    settingsFileCallForm(folder);
    missingSettingsFile(folder);
    screenDpi();
    screenContextReleased();
    privateFileWrittenAndReadBack();
    missingFolderForPrivateFile(folder);
    onlyPlainFilesOpenForReading(folder);
    plantedLinksAreNotOpened();
    argumentsArriveUnchanged(folder);
    programNotStarted();
    endsOnlyNewTcpConnections();
    RemoveDirectoryW(toWide(folder).c_str());

    std::printf("platform: %d passed, %d failed\n", gChecks - gFailures, gFailures);
    return gFailures == 0 ? 0 : 1;
}
