// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

#include "engine/dir_entry_win32.h"
#include "engine/dir_search.h"
#include "engine/fault_hook.h"
#include "engine/system_error_win32.h"

// Every directory is opened through the \\?\ form of its absolute path, so no
// length limit applies and the system changes nothing in the names: a name is
// opened exactly as the listing gave it, a trailing dot or blank included.
// The start directory is taken as the user gave it when it is absolute
// already, and made absolute by the Win32 rules otherwise; below it the names
// are appended as listed. The paths the user sees are the walk's own, never
// these. A name that no path can carry (Wine shows Unix names with `?`, `*`
// or `\` as they are) is opened by its file ID from its parent.
//
// The listing is GetFileInformationByHandleEx(FileIdBothDirectoryInfo) on the
// directory's own handle: names, attributes, reparse tags and file IDs, in
// large batches. A directory is known by its volume's serial number and its
// file ID, the pair GetFileInformationByHandle reports; a subdirectory's pair
// comes from its parent's listing (same volume: a volume mounted in a folder
// is a reparse point, reached like a link), so only the start directory and
// the targets of links and junctions cost a call of their own. Nothing is
// kept between walks: each starts from what the system says then.
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What one listing call fills; the system's own batch for a large fetch.
constexpr DWORD kBatchBytes = 64 * 1024;

bool IsSeparator(wchar_t ch) {
    return ch == L'\\' || ch == L'/';
}

bool IsDotOrDotDot(std::wstring_view name) {
    return name == L"." || name == L"..";
}

// Whether path is absolute and in the system's own spelling already, drive
// or share: nothing for the Win32 rules to resolve but trailing dots and
// blanks, which the long form keeps, so that a name below it is the one the
// listing gave.
bool IsPlainAbsolute(std::wstring_view path) {
    const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
    const bool share =
        path.size() >= 3 && path.starts_with(L"\\\\") && path[2] != L'?' && path[2] != L'.';
    if ((!drive && !share) || path.find(L'/') != std::wstring_view::npos) {
        return false;
    }
    for (std::size_t start = share ? 2 : 3; start < path.size();) {
        std::size_t end = path.find(L'\\', start);
        if (end == std::wstring_view::npos) {
            end = path.size();
        }
        const std::wstring_view part = path.substr(start, end - start);
        if ((part.empty() && end != path.size()) || IsDotOrDotDot(part)) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// The \\?\ form of a directory's path, ending in a separator: "C:\src"
// gives "\\?\C:\src\", "\\server\share\x" gives "\\?\UNC\server\share\x\", and a
// path already in that form stays as it is. A relative or drive-relative
// path ("src", "C:src"), or one with "." or ".." in it, is made absolute by
// the Win32 rules first (GetFullPathNameW). 0 when it converted, otherwise
// the system's error.
DWORD LongFormOf(const std::wstring& path, std::wstring& longForm) {
    if (path.starts_with(L"\\\\?\\")) {
        longForm = path;
    } else {
        std::wstring full;
        if (IsPlainAbsolute(path)) {
            full = path;
        } else {
            full.resize(MAX_PATH);
            for (;;) {
                const DWORD length = ::GetFullPathNameW(
                    path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
                if (length == 0) {
                    return ::GetLastError();
                }
                const bool fits = length < full.size();
                full.resize(length);
                if (fits) {
                    break;
                }
            }
        }
        if (full.starts_with(L"\\\\.\\") || full.starts_with(L"\\\\?\\")) {
            // The device namespace, which the long form reaches unchanged.
            longForm.assign(L"\\\\?\\").append(full, 4);
        } else if (full.starts_with(L"\\\\")) {
            longForm.assign(L"\\\\?\\UNC\\").append(full, 2);
        } else {
            longForm.assign(L"\\\\?\\").append(full);
        }
    }
    if (!IsSeparator(longForm.back())) {
        longForm.push_back(L'\\');
    }
    return 0;
}

// The identity of an open file or directory, as the system reports it.
bool HandleIdentity(HANDLE handle, DirIdentity& identity, DWORD* attributes = nullptr) {
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(handle, &info) == FALSE) {
        return false;
    }
    identity = {info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    if (attributes != nullptr) {
        *attributes = info.dwFileAttributes;
    }
    return true;
}

// A plain subdirectory as its parent's listing gave it, and its identity.
// Links are left out: one may be pointed elsewhere between its listing and
// its opening, so an opened link is asked where it leads.
struct ListedDirectory {
    std::wstring name;
    DirIdentity identity;
};

bool ByName(const ListedDirectory& entry, std::wstring_view name) {
    return entry.name < name;
}

// What a base holds on Windows: the long form of the directory's path, and its
// subdirectories sorted by name. Read-only once made, so that several
// threads open from it at once.
struct Win32Base {
    // The long form of the directory's path, ending in a separator.
    std::wstring longForm;
    std::vector<ListedDirectory> subdirectories;

    const ListedDirectory* Find(std::wstring_view name) const {
        const auto found =
            std::lower_bound(subdirectories.begin(), subdirectories.end(), name, ByName);
        return found != subdirectories.end() && found->name == name ? &*found : nullptr;
    }
};

HANDLE OpenDirectory(const std::wstring& longForm) {
    return ::CreateFileW(longForm.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE, kShareAll, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Opens the directory at longForm (ending in a separator) where its path
// cannot: from the nearest ancestor that opens by path, one name at a time,
// each found in its parent's listing and opened by its file ID on that
// volume. A name is matched as listed, so it may hold a '\\' of its own;
// where several would match, the longest is taken. Only plain directories
// are taken this way, links being known by their targets.
HANDLE OpenByListing(const std::wstring& longForm, std::vector<unsigned long long>& batch) {
    std::size_t at = longForm.size() - 1;
    HANDLE dir = INVALID_HANDLE_VALUE;
    while (dir == INVALID_HANDLE_VALUE) {
        at = at == 0 ? std::wstring::npos : longForm.rfind(L'\\', at - 1);
        // Past "\\?\": no ancestor opens.
        if (at == std::wstring::npos || at < 4) {
            return INVALID_HANDLE_VALUE;
        }
        dir = OpenDirectory(longForm.substr(0, at + 1));
    }
    for (std::size_t next = at + 1; next < longForm.size() && dir != INVALID_HANDLE_VALUE;) {
        const std::wstring_view rest = std::wstring_view(longForm).substr(next);
        std::size_t matched = 0;
        LARGE_INTEGER id{};
        while (::GetFileInformationByHandleEx(dir, FileIdBothDirectoryInfo, batch.data(),
                                              kBatchBytes) != FALSE) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(batch.data());
            for (DWORD offset = 0;;) {
                const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + offset);
                const std::wstring_view name(entry->FileName,
                                             entry->FileNameLength / sizeof(wchar_t));
                if ((entry->FileAttributes &
                     (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
                        FILE_ATTRIBUTE_DIRECTORY &&
                    !IsDotOrDotDot(name) && name.size() > matched && rest.size() > name.size() &&
                    rest.starts_with(name) && rest[name.size()] == L'\\') {
                    matched = name.size();
                    id = entry->FileId;
                }
                if (entry->NextEntryOffset == 0) {
                    break;
                }
                offset += entry->NextEntryOffset;
            }
        }
        HANDLE child = INVALID_HANDLE_VALUE;
        if (matched != 0) {
            FILE_ID_DESCRIPTOR descriptor{};
            descriptor.dwSize = sizeof descriptor;
            descriptor.Type = FileIdType;
            descriptor.FileId = id;
            child = ::OpenFileById(dir, &descriptor, FILE_LIST_DIRECTORY | SYNCHRONIZE, kShareAll,
                                   nullptr, FILE_FLAG_BACKUP_SEMANTICS);
        }
        ::CloseHandle(dir);
        dir = child;
        next += matched + 1;
    }
    return dir;
}

} // namespace

struct CDirSearch::Impl {
    HANDLE m_hDir = INVALID_HANDLE_VALUE;
    // The whole path as the walk gave it, for the fault hook, and the long
    // form that was opened.
    std::u16string m_strPath;
    std::wstring m_strLongForm;
    std::shared_ptr<const CDirSearch::FaultHook> m_pHook;
    std::string m_strError;
    DirIdentity m_identity;

    // The batch being read: its bytes, where the next entry starts, and
    // whether the system has more.
    std::vector<unsigned long long> m_arrBatch;
    DWORD m_nOffset = 0;
    bool m_bInBatch = false;
    bool m_bMore = false;
    long m_nEntry = 0;
    // Open succeeded, and no Close since.
    bool m_bOpened = false;

    // The entry Next gave last leads to the directory of this identity.
    bool m_bLink = false;
    DirIdentity m_linkTarget;
    // The subdirectories listed so far, for TakeAsBase.
    std::vector<ListedDirectory> m_arrSubdirectories;

    DirOpen Fail(DWORD code) {
        m_strError = SystemErrorText(code);
        return code == ERROR_TOO_MANY_OPEN_FILES || code == ERROR_NO_SYSTEM_RESOURCES
                   ? DirOpen::OutOfHandles
                   : DirOpen::Failed;
    }

    // The next batch into m_arrBatch; false at the end or on an error, which
    // then is the returned code's (0 at the end).
    DWORD ReadBatch() {
        m_bInBatch = false;
        m_nOffset = 0;
        if (::GetFileInformationByHandleEx(m_hDir, FileIdBothDirectoryInfo, m_arrBatch.data(),
                                           kBatchBytes) != FALSE) {
            m_bInBatch = true;
            return 0;
        }
        m_bMore = false;
        const DWORD error = ::GetLastError();
        // The root of an empty volume has not even "." to list.
        return error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND ? 0 : error;
    }

    // Follows the link named name in this directory to what it leads to.
    LinkEnd OpenTarget(std::wstring_view name) {
        std::wstring path = m_strLongForm;
        path.append(name);
        HANDLE target = ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (target == INVALID_HANDLE_VALUE) {
            return LinkEnd::Unreachable;
        }
        DWORD attributes = 0;
        const bool known = HandleIdentity(target, m_linkTarget, &attributes);
        ::CloseHandle(target);
        if (!known) {
            return LinkEnd::Unreachable;
        }
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? LinkEnd::Directory : LinkEnd::File;
    }

    // Opens path, below parent when it is not null (path is then what lies
    // below it).
    DirOpen OpenBelow(const Win32Base* parent, const std::u16string& path,
                      std::u16string_view wholePath);

    // Ends the listing, keeping the directory for the opens below it; null
    // when nothing is open.
    std::unique_ptr<Win32Base> TakeAsBase() {
        if (!m_bOpened) {
            return nullptr;
        }
        auto kept = std::make_unique<Win32Base>();
        kept->longForm = m_strLongForm;
        kept->subdirectories = std::move(m_arrSubdirectories);
        m_arrSubdirectories.clear();
        std::sort(
            kept->subdirectories.begin(), kept->subdirectories.end(),
            [](const ListedDirectory& a, const ListedDirectory& b) { return a.name < b.name; });
        CloseHandleOnly();
        return kept;
    }

    void CloseHandleOnly() {
        if (m_hDir != INVALID_HANDLE_VALUE) {
            ::CloseHandle(m_hDir);
            m_hDir = INVALID_HANDLE_VALUE;
        }
        m_bInBatch = false;
        m_bMore = false;
        m_bLink = false;
    }
};

CDirSearch::CDirSearch() : m_pImpl(std::make_unique<Impl>()) {
    m_pImpl->m_arrBatch.resize(kBatchBytes / sizeof(unsigned long long));
}

CDirSearch::~CDirSearch() {
    Close();
}

// A base holds no handle on Windows, only what its listing said.
void CDirBase::Close() {
    if (m_nHandle != -1) {
        delete reinterpret_cast<Win32Base*>(m_nHandle);
        m_nHandle = -1;
    }
}

DirOpen CDirSearch::OpenFrom(const CDirBase* base, const std::u16string& path,
                             std::u16string_view wholePath) {
    Close();
    const Win32Base* parent = base != nullptr && base->IsOpen()
                                  ? reinterpret_cast<const Win32Base*>(base->m_nHandle)
                                  : nullptr;
    return m_pImpl->OpenBelow(parent, path, wholePath);
}

DirOpen CDirSearch::Impl::OpenBelow(const Win32Base* parent, const std::u16string& path,
                                    std::u16string_view wholePath) {
    Impl& impl = *this;
    impl.m_strError.clear();
    impl.m_pHook = CurrentFaultHook();
    if (impl.m_pHook) {
        impl.m_strPath = wholePath.empty() ? path : std::u16string(wholePath);
        if ((*impl.m_pHook)(impl.m_strPath, -1)) {
            return impl.Fail(ERROR_READ_FAULT);
        }
    }
    if (path.empty()) {
        return impl.Fail(ERROR_PATH_NOT_FOUND);
    }
    if (path.find(u'\0') != std::u16string::npos) {
        return impl.Fail(ERROR_INVALID_NAME);
    }
    const std::wstring wide(path.begin(), path.end());

    // Below a base, the path is appended to its long form as it is (no name
    // holds a '/', so that is a separator); one name is looked up in its
    // listing, for its identity.
    const ListedDirectory* listed = nullptr;
    if (parent != nullptr) {
        std::wstring_view rest(wide);
        impl.m_strLongForm.assign(parent->longForm);
        for (const wchar_t ch : rest) {
            impl.m_strLongForm.push_back(ch == L'/' ? L'\\' : ch);
        }
        if (!rest.empty() && IsSeparator(rest.back())) {
            rest.remove_suffix(1);
        }
        listed = parent->Find(rest);
        if (!IsSeparator(impl.m_strLongForm.back())) {
            impl.m_strLongForm.push_back(L'\\');
        }
    } else {
        if (const DWORD error = LongFormOf(wide, impl.m_strLongForm); error != 0) {
            return impl.Fail(error);
        }
    }

    impl.m_hDir = OpenDirectory(impl.m_strLongForm);
    if (impl.m_hDir == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A name the path rules refuse, or one that holds the separator
        // itself (Wine shows Unix names so), is still on the disk.
        if (error == ERROR_INVALID_NAME || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_FILE_NOT_FOUND) {
            impl.m_hDir = OpenByListing(impl.m_strLongForm, impl.m_arrBatch);
        }
        if (impl.m_hDir == INVALID_HANDLE_VALUE) {
            return impl.Fail(error);
        }
    }
    if (listed != nullptr) {
        impl.m_identity = listed->identity;
    } else if (!HandleIdentity(impl.m_hDir, impl.m_identity)) {
        const DWORD error = ::GetLastError();
        impl.CloseHandleOnly();
        return impl.Fail(error);
    }
    // The first batch now, so that a file or an unreadable directory fails
    // here rather than at its first entry.
    impl.m_bMore = true;
    impl.m_nEntry = 0;
    impl.m_bOpened = true;
    if (const DWORD error = impl.ReadBatch(); error != 0) {
        impl.CloseHandleOnly();
        return impl.Fail(error == ERROR_INVALID_PARAMETER ? ERROR_DIRECTORY : error);
    }
    return DirOpen::Opened;
}

bool CDirSearch::Next(std::u16string& name, bool& isDirectory) {
    Impl& impl = *m_pImpl;
    impl.m_bLink = false;
    if (impl.m_hDir == INVALID_HANDLE_VALUE) {
        return false;
    }
    for (;;) {
        if (!impl.m_bInBatch) {
            const DWORD error = impl.m_bMore ? impl.ReadBatch() : 0;
            if (!impl.m_bInBatch) {
                if (error != 0) {
                    impl.m_strError = SystemErrorText(error);
                }
                impl.CloseHandleOnly();
                return false;
            }
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(impl.m_arrBatch.data());
        const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + impl.m_nOffset);
        if (entry->NextEntryOffset == 0) {
            impl.m_bInBatch = false;
        } else {
            impl.m_nOffset += entry->NextEntryOffset;
        }
        const std::wstring_view entryName(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
        if (entryName.empty() || IsDotOrDotDot(entryName)) {
            continue;
        }
        if (impl.m_pHook && (*impl.m_pHook)(impl.m_strPath, impl.m_nEntry)) {
            impl.m_strError = SystemErrorText(ERROR_READ_FAULT);
            impl.m_bInBatch = false;
            impl.m_bMore = false;
            return false;
        }
        ++impl.m_nEntry;
        const DWORD attributes = entry->FileAttributes;
        const DWORD tag = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? entry->EaSize : 0;
        const EntryKind kind =
            ClassifyEntry(attributes, tag, [&] { return impl.OpenTarget(entryName); });
        isDirectory = kind.isDirectory;
        impl.m_bLink = kind.isLink;
        // A file system without file IDs reports 0; the opened directory is
        // asked instead.
        if (isDirectory && !kind.isLink && entry->FileId.QuadPart != 0) {
            impl.m_arrSubdirectories.push_back(
                {std::wstring(entryName),
                 {impl.m_identity.device, static_cast<std::uint64_t>(entry->FileId.QuadPart)}});
        }
        name.assign(entryName.begin(), entryName.end());
        return true;
    }
}

bool CDirSearch::LinkTarget(DirIdentity& target) const {
    if (!m_pImpl->m_bLink) {
        return false;
    }
    target = m_pImpl->m_linkTarget;
    return true;
}

// A link whose end cannot be reached is taken as one that leads nowhere.
bool CDirSearch::LinkUnreadable(std::string&) const {
    return false;
}

const std::string& CDirSearch::ErrorText() const {
    return m_pImpl->m_strError;
}

DirIdentity CDirSearch::Identity() const {
    return m_pImpl->m_identity;
}

void CDirSearch::Close() {
    Impl& impl = *m_pImpl;
    impl.CloseHandleOnly();
    impl.m_bOpened = false;
    impl.m_arrSubdirectories.clear();
    impl.m_identity = {};
}

bool CDirSearch::KeepAsBase(CDirBase& base) {
    base.Close();
    std::unique_ptr<Win32Base> kept = m_pImpl->TakeAsBase();
    Close();
    if (!kept) {
        return false;
    }
    base.m_nHandle = reinterpret_cast<std::intptr_t>(kept.release());
    return true;
}
