#include <atomic>
#include <string>
#include <windows.h>

#include "engine/dir_search.h"
#include "engine/fault_hook.h"

namespace {

// A failed identity read gets a device number no volume serial (32 bits)
// can have, and a node of its own, so it equals no other directory.
constexpr std::uint64_t kUnknownDevice = std::uint64_t{1} << 32;

bool IsDotOrDotDot(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// The volume serial number and file index of the directory at path, read
// through a handle that follows reparse points to their target.
DirIdentity ReadIdentity(const std::wstring& path, bool& read) {
    static std::atomic<std::uint64_t> unknown{0};
    HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    read = handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &info) != FALSE;
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
    }
    if (!read) {
        return {kUnknownDevice, ++unknown};
    }
    return {info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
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
        // data carries the tag.
        impl.m_bLink = isDirectory && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                       IsReparseTagNameSurrogate(impl.m_data.dwReserved0);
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
    if (path.back() != L'\\' && path.back() != L'/') {
        path.push_back(L'\\');
    }
    path.append(impl.m_data.cFileName);
    bool read = false;
    target = ReadIdentity(path, read);
    return read;
}

const std::string& CDirSearch::ErrorText() const {
    return m_pImpl->m_strError;
}

DirIdentity CDirSearch::Identity() const {
    Impl& impl = *m_pImpl;
    if (!impl.m_bHaveIdentity && !impl.m_strPath.empty()) {
        bool read = false;
        impl.m_identity = ReadIdentity(impl.m_strPath, read);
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
