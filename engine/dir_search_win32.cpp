// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <windows.h>

#include "engine/dir_search.h"
#include "engine/fault_hook.h"

namespace {

// A directory's identity is its full path as the system resolves it,
// folded to upper case as the file system compares names, and hashed twice
// into the two halves of the identity. Reading the volume serial number and
// file index instead would cost an open of every directory; only links need
// one, to learn where they lead. This relies on a directory having a second
// name only through a junction or a directory link, as on local volumes; a
// server that follows its own symbolic links shows them as plain
// directories, and a loop through one ends only at MAX_PATH. A failed read
// gets a node of its own, so it equals no other directory.
constexpr std::uint64_t kUnknownDevice = 0;

bool IsDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

bool IsSeparator(wchar_t ch) {
    return ch == L'\\' || ch == L'/';
}

DirIdentity Unknown() {
    static std::atomic<std::uint64_t> unknown{0};
    return {kUnknownDevice, ++unknown};
}

DirIdentity PathIdentity(const std::wstring& path) {
    wchar_t full[MAX_PATH + 1];
    const DWORD length = ::GetFullPathNameW(path.c_str(), MAX_PATH + 1, full, nullptr);
    if (length == 0 || length > MAX_PATH) {
        return Unknown();
    }
    DWORD end = length;
    // "C:\dir\" is "C:\dir", but "C:\" stays the root.
    while (end > 3 && IsSeparator(full[end - 1])) {
        --end;
    }
    ::CharUpperBuffW(full, end);
    // FNV-1a, from two offsets; the second half also takes the length.
    std::uint64_t first = 0xCBF29CE484222325ULL;
    std::uint64_t second = 0x84222325CBF29CE4ULL ^ end;
    for (DWORD i = 0; i < end; ++i) {
        first = (first ^ full[i]) * 0x100000001B3ULL;
        second = (second ^ full[i]) * 0x100000001B3ULL;
        second ^= second >> 29;
    }
    return {first | 1, second};
}

// Where the link at path leads, through a handle that follows it.
DirIdentity LinkIdentity(const std::wstring& path, bool& read) {
    read = false;
    HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return Unknown();
    }
    wchar_t resolved[MAX_PATH + 8];
    const DWORD length = ::GetFinalPathNameByHandleW(handle, resolved, MAX_PATH + 8,
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    ::CloseHandle(handle);
    if (length == 0 || length >= MAX_PATH + 8) {
        return Unknown();
    }
    // "\\?\C:\dir" and "\\?\UNC\server\share\dir" in the form the walk's
    // own paths take.
    std::wstring target(resolved, length);
    if (target.starts_with(L"\\\\?\\UNC\\")) {
        target.replace(0, 8, L"\\\\");
    } else if (target.starts_with(L"\\\\?\\")) {
        target.erase(0, 4);
    }
    read = true;
    return PathIdentity(target);
}

// The system's wording for an error code, as UTF-8, without its line break.
std::string ErrorMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length != 0) {
        const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr,
                                                0, nullptr, nullptr);
        message.resize(static_cast<std::size_t>(bytes));
        ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), bytes,
                              nullptr, nullptr);
    }
    ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "Error " + std::to_string(code) : message;
}

// The links whose targets LinkTarget gave, by their paths as a walk opens
// them (no trailing separator), so that a directory opened through one has
// its target's identity. Shared by every search: the one that lists a link
// need not be the one that opens it.
class CLinkTargets {
public:
    void Set(const std::wstring& path, const DirIdentity& target) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_map[path] = target;
    }
    bool Find(const std::wstring& path, DirIdentity& target) const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_map.find(path);
        if (found == m_map.end()) {
            return false;
        }
        target = found->second;
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::wstring, DirIdentity> m_map;
};

CLinkTargets& LinkTargets() {
    static CLinkTargets targets;
    return targets;
}

} // namespace

struct CDirSearch::Impl {
    HANDLE m_hFind = INVALID_HANDLE_VALUE;
    // The directory's path as opened, without the "*" of the search.
    std::wstring m_strPath;
    std::u16string m_strHookPath;
    std::shared_ptr<const CDirSearch::FaultHook> m_pHook;
    std::string m_strError;
    WIN32_FIND_DATAW m_data{};
    // m_data holds an entry that Next has not yielded yet.
    bool m_bPending = false;
    long m_nEntry = 0;
    // The entry Next gave last is a junction or a directory link.
    bool m_bLink = false;
    mutable bool m_bHaveIdentity = false;
    mutable DirIdentity m_identity;
};

CDirSearch::CDirSearch() : m_pImpl(std::make_unique<Impl>()) {}

CDirSearch::~CDirSearch() {
    Close();
}

bool CDirSearch::Open(const std::u16string& path) {
    Close();
    Impl& impl = *m_pImpl;
    impl.m_strError.clear();
    const auto fail = [&impl](DWORD code) {
        impl.m_strError = ErrorMessage(code);
        return false;
    };
    impl.m_pHook = CurrentFaultHook();
    if (impl.m_pHook) {
        impl.m_strHookPath = path;
        if ((*impl.m_pHook)(path, -1)) {
            return fail(ERROR_READ_FAULT);
        }
    }
    if (path.empty()) {
        return fail(ERROR_PATH_NOT_FOUND);
    }
    if (path.find(u'\0') != std::u16string::npos) {
        return fail(ERROR_INVALID_NAME);
    }
    impl.m_strPath.assign(path.begin(), path.end());
    std::wstring pattern = impl.m_strPath;
    if (pattern.back() != L'\\' && pattern.back() != L'/') {
        pattern.push_back(L'\\');
    }
    pattern.push_back(L'*');
    // Paths are taken as given, so the classic limit holds: a longer one
    // cannot be searched without the \\?\ form, which would bypass the
    // normalisation every other program applies to the same text.
    if (pattern.size() >= MAX_PATH) {
        return fail(ERROR_FILENAME_EXCED_RANGE);
    }
    impl.m_hFind = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &impl.m_data,
                                      FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (impl.m_hFind == INVALID_HANDLE_VALUE) {
        // Only the root of an empty volume has not even "." to list.
        if (const DWORD error = ::GetLastError(); error != ERROR_FILE_NOT_FOUND) {
            return fail(error);
        }
        impl.m_bPending = false;
    } else {
        impl.m_bPending = true;
    }
    impl.m_nEntry = 0;
    return true;
}

bool CDirSearch::Next(std::u16string& name, bool& isDirectory) {
    Impl& impl = *m_pImpl;
    impl.m_bLink = false;
    if (impl.m_hFind == INVALID_HANDLE_VALUE) {
        return false;
    }
    for (;;) {
        if (!impl.m_bPending && ::FindNextFileW(impl.m_hFind, &impl.m_data) == FALSE) {
            // The end, or a read that broke off: either way no more entries.
            ::FindClose(impl.m_hFind);
            impl.m_hFind = INVALID_HANDLE_VALUE;
            return false;
        }
        impl.m_bPending = false;
        const wchar_t* entry = impl.m_data.cFileName;
        if (IsDotOrDotDot(entry)) {
            continue;
        }
        if (impl.m_pHook && (*impl.m_pHook)(impl.m_strHookPath, impl.m_nEntry)) {
            ::FindClose(impl.m_hFind);
            impl.m_hFind = INVALID_HANDLE_VALUE;
            return false;
        }
        ++impl.m_nEntry;
        // Junctions and directory links carry the directory attribute too,
        // and are listed and entered like the directories they lead to.
        const DWORD attributes = impl.m_data.dwFileAttributes;
        isDirectory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Other reparse points (placeholders of cloud files, say) hold the
        // directory itself; only name surrogates lead elsewhere. The find
        // data carries the tag; no tag at all, which Windows never gives, is
        // how Wine shows a symbolic link of the Unix side, and it leads
        // elsewhere too.
        const DWORD tag = impl.m_data.dwReserved0;
        impl.m_bLink = isDirectory && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                       (tag == 0 || IsReparseTagNameSurrogate(tag));
        name.clear();
        for (const wchar_t* p = entry; *p != L'\0'; ++p) {
            name.push_back(static_cast<char16_t>(*p));
        }
        return true;
    }
}

// Every directory is opened by its whole path: there is no cheaper relative
// open to keep a base for.
void CDirSearch::Descend() {
    Close();
}

void CDirSearch::Ascend() {}

// Read only for links, since only they can lead to a directory the walk
// has seen; a target that cannot be read is left to fail on Open.
bool CDirSearch::LinkTarget(DirIdentity& target) const {
    const Impl& impl = *m_pImpl;
    if (!impl.m_bLink) {
        return false;
    }
    std::wstring path = impl.m_strPath;
    if (!IsSeparator(path.back())) {
        path.push_back(L'\\');
    }
    path.append(impl.m_data.cFileName);
    bool read = false;
    target = LinkIdentity(path, read);
    if (read) {
        LinkTargets().Set(path, target);
    }
    return read;
}

const std::string& CDirSearch::ErrorText() const {
    return m_pImpl->m_strError;
}

DirIdentity CDirSearch::Identity() const {
    Impl& impl = *m_pImpl;
    if (!impl.m_bHaveIdentity && !impl.m_strPath.empty()) {
        std::wstring path = impl.m_strPath;
        while (path.size() > 1 && IsSeparator(path.back())) {
            path.pop_back();
        }
        if (!LinkTargets().Find(path, impl.m_identity)) {
            impl.m_identity = PathIdentity(path);
        }
        impl.m_bHaveIdentity = true;
    }
    return impl.m_identity;
}

void CDirSearch::Close() {
    Impl& impl = *m_pImpl;
    if (impl.m_hFind != INVALID_HANDLE_VALUE) {
        ::FindClose(impl.m_hFind);
        impl.m_hFind = INVALID_HANDLE_VALUE;
    }
    impl.m_strPath.clear();
    impl.m_bPending = false;
    impl.m_bLink = false;
    impl.m_bHaveIdentity = false;
    impl.m_identity = {};
}
