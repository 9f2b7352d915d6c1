// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <gtest/gtest.h>
#include <stdexcept>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include "engine/utf.h"
#include "tests/support/fixture.h"
#include "tests/support/fixture_platform.h"

namespace fixture {

namespace {

// Long enough for a small tree; a walk that loops never ends.
constexpr DWORD kRunMilliseconds = 240 * 1000;

std::wstring Wide(std::string_view text) {
    const std::u16string units = Utf16FromGeneralisedUtf8(text);
    return std::wstring(units.begin(), units.end());
}

std::string Narrow(std::wstring_view text) {
    return GeneralisedUtf8FromUtf16(std::u16string(text.begin(), text.end()));
}

// The \\?\ form of an absolute path, which no length limit applies to.
std::wstring LongForm(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\")) {
        return path;
    }
    if (path.starts_with(L"\\\\")) {
        return L"\\\\?\\UNC\\" + path.substr(2);
    }
    return L"\\\\?\\" + path;
}

std::string LastErrorText() {
    return "error " + std::to_string(::GetLastError());
}

// One argument as the C runtime splits a command line: quoted when it holds
// blanks or quotes or is empty, with the backslashes before a quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t ch : arg) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += ch;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// An inheritable temporary file that goes when its handle is closed.
HANDLE TemporaryFile() {
    wchar_t dir[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (::GetTempPathW(MAX_PATH + 1, dir) == 0 || ::GetTempFileNameW(dir, L"zt", 0, name) == 0)
        return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherit, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

std::string ReadAll(HANDLE file) {
    std::string text;
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) != FALSE && got > 0)
        text.append(buffer, got);
    return text;
}

void RemoveTreeWide(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::DeleteFileW(path.c_str());
        return;
    }
    // A junction or directory link goes by itself; what it leads to stays.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        WIN32_FIND_DATAW data;
        HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring_view name = data.cFileName;
                if (name != L"." && name != L"..")
                    RemoveTreeWide(path + L"\\" + data.cFileName);
            } while (::FindNextFileW(find, &data) != FALSE);
            ::FindClose(find);
        }
    }
    ::RemoveDirectoryW(path.c_str());
}

} // namespace

namespace platform {

// Through the \\?\ form, as every path the fixtures make, so that trees may
// outgrow MAX_PATH.
void MakeParents(const std::string& path) {
    const std::wstring wide = Wide(path);
    // Past "C:\", the drive's root, which exists.
    for (std::size_t separator = wide.find(L'\\', 3); separator != std::wstring::npos;
         separator = wide.find(L'\\', separator + 1)) {
        ::CreateDirectoryW(LongForm(wide.substr(0, separator)).c_str(), nullptr);
    }
}

void MakeLink(const std::string& path, const std::string& target) {
    const std::wstring wide = Wide(path);
    std::wstring resolved = wide.substr(0, wide.rfind(L'\\') + 1) + Wide(target);
    const DWORD targetAttributes = ::GetFileAttributesW(resolved.c_str());
    const DWORD flags = targetAttributes != INVALID_FILE_ATTRIBUTES &&
                                (targetAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                            ? SYMBOLIC_LINK_FLAG_DIRECTORY
                            : 0;
    ::CreateSymbolicLinkW(LongForm(wide).c_str(), Wide(target).c_str(),
                          flags | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // Some systems report success and make nothing, so look.
    ASSERT_NE(::GetFileAttributesW(LongForm(wide).c_str()), INVALID_FILE_ATTRIBUTES)
        << "cannot make the link " << path << " -> " << target;
}

void WriteBytes(const std::string& path, std::string_view content) {
    HANDLE file = ::CreateFileW(LongForm(Wide(path)).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path << ": " << LastErrorText();
    DWORD written = 0;
    EXPECT_TRUE(
        ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
    EXPECT_EQ(written, content.size());
    ::CloseHandle(file);
}

} // namespace platform

CTempTree::CTempTree() {
    static std::atomic<unsigned> serial{0};
    wchar_t dir[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, dir);
    if (length == 0 || length > MAX_PATH)
        throw std::runtime_error("no temporary folder");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring path = std::wstring(dir) + L"zendrel-test-" +
                                  std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(serial++);
        if (::CreateDirectoryW(path.c_str(), nullptr) != FALSE) {
            m_strRoot = Narrow(path);
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary directory");
}

CTempTree::~CTempTree() {
    RemoveTree(m_strRoot);
}

// Through the \\?\ form, so that trees deeper than MAX_PATH go too.
void RemoveTree(const std::string& path) {
    RemoveTreeWide(LongForm(Wide(path)));
}

std::string RunUnprivileged(const std::function<void()>&) {
    return "no unprivileged user to drop to on Windows";
}

void GiveToUnprivileged(const std::string&) {}

// Windows names its locales differently, and the C runtime does not take
// them from the environment.
std::string TurkishLocale() {
    return std::string();
}

std::size_t ThreadsOfThisProcess() {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    const DWORD self = ::GetCurrentProcessId();
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    std::size_t count = 0;
    for (BOOL more = ::Thread32First(snapshot, &entry); more != FALSE;
         more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self) {
            ++count;
        }
    }
    ::CloseHandle(snapshot);
    return count;
}

// Output into a file and added environment entries; the failing streams and
// the address-space limit are POSIX's, and their tests run there only.
RunResult RunProgram(const std::vector<std::string>& argv, const RunSetup& setup) {
    RunResult result;
    if (setup.output != Stdout::Capture || setup.addressSpaceBytes != 0) {
        ADD_FAILURE() << "only captured output, without limits, on Windows";
        return result;
    }
    std::wstring line;
    for (const std::string& arg : argv) {
        if (!line.empty())
            line += L' ';
        AppendQuoted(line, Wide(arg));
    }
    // The environment block: this process's entries, then the added ones,
    // each NUL-terminated, and one NUL more at the end.
    std::wstring environment;
    if (wchar_t* own = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = own; *entry != L'\0'; entry += std::wcslen(entry) + 1)
            environment.append(entry).push_back(L'\0');
        ::FreeEnvironmentStringsW(own);
    }
    for (const std::string& entry : setup.environment)
        environment.append(Wide(entry)).push_back(L'\0');
    environment.push_back(L'\0');
    HANDLE out = TemporaryFile();
    HANDLE err = TemporaryFile();
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot make temporary files for the output";
    } else {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in;
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION process{};
        const std::wstring program = Wide(argv[0]);
        if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                             CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                             nullptr, &startup, &process) != FALSE) {
            if (::WaitForSingleObject(process.hProcess, kRunMilliseconds) != WAIT_OBJECT_0) {
                ::TerminateProcess(process.hProcess, 137);
                ::WaitForSingleObject(process.hProcess, INFINITE);
                ADD_FAILURE() << argv[0] << " did not end within " << kRunMilliseconds / 1000
                              << " seconds";
            }
            DWORD code = 0;
            ::GetExitCodeProcess(process.hProcess, &code);
            result.exitCode = static_cast<int>(code);
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
            result.out = ReadAll(out);
            result.err = ReadAll(err);
        } else {
            ADD_FAILURE() << "cannot start " << argv[0] << ": " << LastErrorText();
        }
    }
    for (HANDLE handle : {in, out, err}) {
        if (handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle);
    }
    return result;
}

// Through the \\?\ form, which has no MAX_PATH limit.
void BuildChain(const std::string& dir, int depth) {
    std::wstring path = LongForm(Wide(dir));
    for (int level = 0; level < depth; ++level) {
        path += L"\\d";
        ASSERT_NE(::CreateDirectoryW(path.c_str(), nullptr), FALSE) << level;
        platform::WriteBytes(Narrow(path + L"\\f"), "");
    }
}

int DeepestChain() {
    return 300;
}

void RunOnSmallStack(std::size_t stackBytes, const std::function<void()>& body) {
    const auto run = [](void* argument) -> DWORD {
        (*static_cast<const std::function<void()>*>(argument))();
        return 0;
    };
    // The size is the whole reservation, as a thread of the dialog's has it.
    HANDLE thread =
        ::CreateThread(nullptr, stackBytes, run, const_cast<std::function<void()>*>(&body),
                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_NE(thread, nullptr) << LastErrorText();
    ::WaitForSingleObject(thread, INFINITE);
    ::CloseHandle(thread);
}

void SetEnvironment(const char* name, const char* value) {
    // Through the C runtime, whose copy getenv reads; an empty value removes.
    ::_wputenv_s(Wide(name).c_str(), value != nullptr ? Wide(value).c_str() : L"");
}

// zendrel-scan.exe sits beside the test programs.
std::string ScanProgram() {
    wchar_t self[MAX_PATH + 1];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    std::wstring path(self, length);
    return Narrow(path.substr(0, path.rfind(L'\\') + 1) + L"zendrel-scan.exe");
}

} // namespace fixture
