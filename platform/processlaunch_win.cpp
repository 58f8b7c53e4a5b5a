#include "platform/processlaunch.h"

#include "platform/widepath_win.h"

#include <windows.h>

namespace {

bool hasZero(const std::u16string &text)
{
    return text.find(u'\0') != std::u16string::npos;
}

// The program's name is read up to the closing quote with no escapes, so a
// quote inside it cannot be passed.
bool appendProgram(const std::u16string &program, std::wstring &command)
{
    std::wstring wide;
    if (program.empty() || program.find(u'"') != std::u16string::npos || !widePath(program, wide))
        return false;
    command += L'"';
    command += wide;
    command += L'"';
    return true;
}

// Quotes an argument so that the C run-time's parser of the new process
// gives it back unchanged: backslashes are literal except in front of a
// quote, where each one and the quote itself are escaped.
void appendArgument(const std::u16string &argument, std::wstring &command)
{
    command += L' ';
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string::npos) {
        command.append(argument.begin(), argument.end());
        return;
    }
    command += L'"';
    std::size_t backslashes = 0;
    for (const char16_t unit : argument) {
        if (unit == u'\\') {
            ++backslashes;
            continue;
        }
        command.append(unit == u'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        command += wchar_t(unit);
    }
    command.append(2 * backslashes, L'\\');
    command += L'"';
}

} // namespace

bool startDetachedProcess(const std::u16string &program,
                          const std::vector<std::u16string> &arguments, std::uint32_t &error)
{
    std::wstring command;
    bool valid = appendProgram(program, command);
    for (const std::u16string &argument : arguments) {
        valid = valid && !hasZero(argument);
        appendArgument(argument, command);
    }
    if (!valid) {
        error = ERROR_INVALID_NAME;
        return false;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No application name: the system looks the program up in its usual
    // places and adds ".exe" where the name has no extension.
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        error = GetLastError();
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    error = ERROR_SUCCESS;
    return true;
}
