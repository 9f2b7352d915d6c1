// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstring>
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
// The start directory is made absolute by the Win32 rules, but with every
// name kept as the user typed it (LongFormOf); below it the names are
// appended as listed. The paths the user sees are the walk's own, never
// these. A name that no path can carry (Wine shows Unix names with `?`, `*`
// or `\` as they are) is opened by its file ID from its parent.
//
// The listing is GetFileInformationByHandleEx(FileIdBothDirectoryInfo) on the
// directory's own handle: names, attributes, reparse tags and file IDs, in
// large batches. A directory is known by its volume's serial number and its
// file ID, the pair GetFileInformationByHandle reports; a subdirectory's pair
// comes from its parent's listing (same volume: a volume mounted in a folder
// is a reparse point, reached like a link), so only the start directory and
// the targets of links and junctions cost a call of their own. On a volume
// whose 64-bit IDs may repeat (FileIdsMayRepeat: ReFS) the 64-bit ID gives
// way to the 128-bit one, which FileIdInfo gives on the directory's own
// handle, one call more a directory there; the file system's name is asked
// once for each volume a walk comes onto, where the serial number changes.
// Nothing is kept between walks: each starts from what the system says then.
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// FileIdInfo and the layout of its FILE_ID_INFO, which the system's headers
// declare only for programs that require Windows 8; Windows 7 refuses the
// class.
constexpr auto kFileIdInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);
struct FileIdInfoBuffer {
    ULONGLONG volumeSerialNumber;
    unsigned char fileId[16];
};
// What one listing call fills; the system's own batch for a large fetch.
constexpr DWORD kBatchBytes = 64 * 1024;

bool IsSeparator(wchar_t ch) {
    return ch == L'\\' || ch == L'/';
}

bool IsDotOrDotDot(std::wstring_view name) {
    return name == L"." || name == L"..";
}

bool IsDriveLetter(wchar_t ch) {
    return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z');
}

// How a path begins, as the Win32 rules read it.
enum class PathStart {
    Rooted,        // "C:\x", "\\server\share\x", "\\.\device\x", "\\?\C:\x"
    DriveRelative, // "C:x": below that drive's current directory
    DriveRooted,   // "\x": from the root of the current directory's drive
    Relative,      // "x": below the current directory
};

// The start of path and, for a rooted one, its root in the \\?\ form,
// ending in a separator ("\\?\C:\", "\\?\UNC\server\share\"), with the
// length of path that the root took up. '/' separates like '\'.
PathStart ReadStart(std::wstring_view path, std::wstring& root, std::size_t& rootLength) {
    const auto separatorAt = [&path](std::size_t i) {
        return i < path.size() && IsSeparator(path[i]);
    };
    // The end of the name that starts at i.
    const auto nameEnd = [&path, &separatorAt](std::size_t i) {
        while (i < path.size() && !separatorAt(i)) {
            ++i;
        }
        return i;
    };
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
        if (!separatorAt(2)) {
            return PathStart::DriveRelative;
        }
        root.assign(L"\\\\?\\").append(path.substr(0, 2)).append(L"\\");
        rootLength = 3;
        return PathStart::Rooted;
    }
    if (!separatorAt(0)) {
        return PathStart::Relative;
    }
    if (!separatorAt(1)) {
        return PathStart::DriveRooted;
    }
    if (path.size() >= 4 && (path[2] == L'.' || path[2] == L'?') && separatorAt(3)) {
        // The device namespace, or the \\?\ form itself (of a current
        // directory): its first name, two for a share, is the root.
        std::size_t end = nameEnd(4);
        const std::wstring_view first = path.substr(4, end - 4);
        if (path[2] == L'?' && (first == L"UNC" || first == L"unc") && end < path.size()) {
            end = nameEnd(nameEnd(end + 1) + 1);
        }
        root.assign(L"\\\\?\\").append(path.substr(4, end - 4));
        rootLength = std::min(end, path.size());
    } else {
        // A share: the server's name and the share's.
        const std::size_t end = nameEnd(nameEnd(2) + 1);
        root.assign(L"\\\\?\\UNC\\").append(path.substr(2, end - 2));
        rootLength = std::min(end, path.size());
    }
    for (wchar_t& ch : root) {
        ch = ch == L'/' ? L'\\' : ch;
    }
    root.push_back(L'\\');
    return PathStart::Rooted;
}

// Appends the names of path, one by one, to names, taking "." and ".." by
// their names alone: ".." takes the last name off again, but never the
// root. Every other name is kept exactly, a trailing dot or blank included.
void AppendNames(std::wstring_view path, std::vector<std::wstring_view>& names) {
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        const std::wstring_view name = path.substr(start, end - start);
        if (name == L"..") {
            if (!names.empty()) {
                names.pop_back();
            }
        } else if (!name.empty() && name != L".") {
            names.push_back(name);
        }
        start = end + 1;
    }
}

// What a call that fills a buffer with a path gives, however long, as
// GetCurrentDirectoryW and GetFullPathNameW do (the size they ask for
// counts the NUL); empty, with the system's error, when it fails.
template <class TFill> std::wstring WholePath(DWORD& error, const TFill& fill) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = fill(static_cast<DWORD>(path.size()), path.data());
        if (length == 0) {
            error = ::GetLastError();
            return {};
        }
        const bool fits = length < path.size();
        path.resize(length);
        if (fits) {
            return path;
        }
    }
}

std::wstring CurrentDirectory(DWORD& error) {
    return WholePath(
        error, [](DWORD size, wchar_t* buffer) { return ::GetCurrentDirectoryW(size, buffer); });
}

// The current directory of a drive: the process's own when it is on that
// drive, otherwise the one the system keeps for the drive, which
// GetFullPathNameW gives for the drive's bare "C:".
std::wstring DriveDirectory(wchar_t drive, DWORD& error) {
    std::wstring current = CurrentDirectory(error);
    const auto upper = [](wchar_t ch) { return ch >= L'a' && ch <= L'z' ? ch - L'a' + L'A' : ch; };
    if (current.empty() ||
        (current.size() >= 2 && current[1] == L':' && upper(current[0]) == upper(drive))) {
        return current;
    }
    const wchar_t bare[] = {drive, L':', L'\0'};
    return WholePath(error, [&bare](DWORD size, wchar_t* buffer) {
        return ::GetFullPathNameW(bare, size, buffer, nullptr);
    });
}

// The \\?\ form of a directory's path, ending in a separator: "C:\src"
// gives "\\?\C:\src\", "\\server\share\x" gives "\\?\UNC\server\share\", and a
// path already in that form stays as it is. A relative path ("src"), a
// drive-relative one ("C:src"), one from the drive's root ("\src"), or one
// with "." or ".." in it, is made absolute here, by the Win32 rules but for
// one: every name is kept as typed. GetFullPathNameW would take a trailing
// dot or blank off the last name, and so open "y" for "y.". The current
// directory is the system's; the names after it are joined to it here,
// "." and ".." by their names alone. 0 when it converted, otherwise the
// system's error.
DWORD LongFormOf(const std::wstring& path, std::wstring& longForm) {
    if (path.empty()) {
        return ERROR_PATH_NOT_FOUND;
    }
    if (path.starts_with(L"\\\\?\\")) {
        longForm = path;
        if (!IsSeparator(longForm.back())) {
            longForm.push_back(L'\\');
        }
        return 0;
    }
    DWORD error = 0;
    std::wstring base; // the directory that a path not rooted starts from
    std::wstring_view typed = path;
    std::wstring root;
    std::size_t rootLength = 0;
    switch (ReadStart(path, root, rootLength)) {
    case PathStart::Rooted:
        typed.remove_prefix(rootLength);
        break;
    case PathStart::DriveRelative:
        base = DriveDirectory(path[0], error);
        typed.remove_prefix(2);
        break;
    case PathStart::DriveRooted:
    case PathStart::Relative:
        base = CurrentDirectory(error);
        break;
    }
    std::vector<std::wstring_view> names;
    if (root.empty()) {
        if (base.empty()) {
            return error != 0 ? error : ERROR_PATH_NOT_FOUND;
        }
        if (ReadStart(base, root, rootLength) != PathStart::Rooted) {
            return ERROR_PATH_NOT_FOUND;
        }
        if (!IsSeparator(path[0])) {
            AppendNames(std::wstring_view(base).substr(rootLength), names);
        }
    }
    AppendNames(typed, names);
    longForm = root;
    for (const std::wstring_view name : names) {
        longForm.append(name).push_back(L'\\');
    }
    return 0;
}

// What FileIdInfo reports of an open file or directory; false where the
// system does not answer.
bool QueryWideFileId(HANDLE handle, WideFileId& wide) {
    FileIdInfoBuffer info;
    if (::GetFileInformationByHandleEx(handle, kFileIdInfo, &info, sizeof info) == FALSE) {
        return false;
    }
    wide.volume = info.volumeSerialNumber;
    std::memcpy(&wide.low, info.fileId, sizeof wide.low);
    std::memcpy(&wide.high, info.fileId + sizeof wide.low, sizeof wide.high);
    return true;
}

// Whether the volume of an open file or directory may give two files one
// 64-bit ID; false where the system does not say.
bool MayRepeatFileIds(HANDLE handle) {
    wchar_t fileSystem[MAX_PATH + 1];
    return ::GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, nullptr,
                                           fileSystem, MAX_PATH + 1) != FALSE &&
           FileIdsMayRepeat(fileSystem);
}

// The identity of an open file or directory by its 64-bit file ID, as
// GetFileInformationByHandle reports it.
bool NarrowIdentity(HANDLE handle, DirIdentity& identity, DWORD* attributes = nullptr) {
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(handle, &info) == FALSE) {
        return false;
    }
    identity = {
        info.dwVolumeSerialNumber,
        NodeOfFileId((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow)};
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

// The identity of the open handle, whose 64-bit pair is narrow: by its
// 128-bit ID where wideIds says its volume's 64-bit IDs may repeat and the
// system gives one.
DirIdentity IdentityOfOpen(HANDLE handle, const DirIdentity& narrow, bool wideIds) {
    WideFileId wide;
    DirIdentity identity;
    IdentityOfFileIds(wideIds && QueryWideFileId(handle, wide) ? &wide : nullptr, identity,
                      [&narrow](DirIdentity& taken) {
                          taken = narrow;
                          return true;
                      });
    return identity;
}

// What a base holds on Windows: the long form of the directory's path, and its
// subdirectories sorted by name. Read-only once made, so that several
// threads open from it at once.
struct Win32Base {
    // The long form of the directory's path, ending in a separator.
    std::wstring longForm;
    std::vector<ListedDirectory> subdirectories;
    // The directory's volume: its serial number, and whether its 64-bit IDs
    // may repeat, so that its plain subdirectories (on the same volume) are
    // asked for their 128-bit IDs.
    DWORD volume = 0;
    bool wideIds = false;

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
    // The directory's volume: its serial number, and whether its 64-bit IDs
    // may repeat (then m_identity is by the 128-bit ID).
    DWORD m_nVolume = 0;
    bool m_bWideIds = false;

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
    // Why the end of the link Next gave last cannot be examined; empty for
    // any other entry.
    std::string m_strLinkError;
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

    // Follows the link named name in this directory to what it leads to; why
    // its end cannot be examined goes to m_strLinkError.
    LinkEnd OpenTarget(std::wstring_view name) {
        std::wstring path = m_strLongForm;
        path.append(name);
        HANDLE target = ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        DWORD attributes = 0;
        DirIdentity narrow;
        const bool known =
            target != INVALID_HANDLE_VALUE && NarrowIdentity(target, narrow, &attributes);
        if (known) {
            // The target may be on any volume; on this directory's it is known
            // as this directory is.
            const bool wideIds = narrow.device == m_nVolume ? m_bWideIds : MayRepeatFileIds(target);
            m_linkTarget = IdentityOfOpen(target, narrow, wideIds);
        }
        const DWORD error = known ? 0 : ::GetLastError();
        if (target != INVALID_HANDLE_VALUE) {
            ::CloseHandle(target);
        }
        if (!known) {
            const LinkEnd end = LinkEndOfError(error);
            if (end == LinkEnd::Unreadable) {
                m_strLinkError = SystemErrorText(error);
            }
            return end;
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
        kept->volume = m_nVolume;
        kept->wideIds = m_bWideIds;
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
        m_strLinkError.clear();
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
    bool noIdentity = false;
    if (impl.m_pHook) {
        impl.m_strPath = wholePath.empty() ? path : std::u16string(wholePath);
        const FaultAnswer answer = (*impl.m_pHook)(impl.m_strPath, -1);
        if (answer) {
            return impl.Fail(answer.fault == Fault::OutOfHandles ? ERROR_TOO_MANY_OPEN_FILES
                                                                 : ERROR_READ_FAULT);
        }
        noIdentity = answer.fault == Fault::NoIdentity;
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
    // A plain subdirectory listed in its parent is on the parent's volume; a
    // longer path below a base may pass a junction onto another one, which
    // its serial number tells.
    DirIdentity narrow;
    if (listed != nullptr) {
        narrow = listed->identity;
        impl.m_nVolume = parent->volume;
        impl.m_bWideIds = parent->wideIds;
    } else if (NarrowIdentity(impl.m_hDir, narrow)) {
        impl.m_nVolume = static_cast<DWORD>(narrow.device);
        impl.m_bWideIds = parent != nullptr && parent->volume == impl.m_nVolume
                              ? parent->wideIds
                              : MayRepeatFileIds(impl.m_hDir);
    } else {
        const DWORD error = ::GetLastError();
        impl.CloseHandleOnly();
        return impl.Fail(error);
    }
    impl.m_identity = IdentityOfOpen(impl.m_hDir, narrow, impl.m_bWideIds);
    if (noIdentity) {
        impl.m_identity = {impl.m_identity.device};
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
    impl.m_strLinkError.clear();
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
        bool noIdentity = false;
        if (impl.m_pHook) {
            const FaultAnswer answer = (*impl.m_pHook)(impl.m_strPath, impl.m_nEntry);
            if (answer) {
                impl.m_strError = SystemErrorText(ERROR_READ_FAULT);
                impl.m_bInBatch = false;
                impl.m_bMore = false;
                return false;
            }
            noIdentity = answer.fault == Fault::NoIdentity;
        }
        ++impl.m_nEntry;
        const DWORD attributes = entry->FileAttributes;
        const DWORD tag = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? entry->EaSize : 0;
        const EntryKind kind =
            ClassifyEntry(attributes, tag, [&] { return impl.OpenTarget(entryName); });
        isDirectory = kind.isDirectory;
        impl.m_bLink = kind.isLink;
        if (noIdentity && kind.isLink) {
            impl.m_linkTarget = {impl.m_linkTarget.device};
        }
        // Where the listing's file ID tells nothing, the opened directory is
        // asked instead.
        const std::uint64_t node = NodeOfFileId(static_cast<std::uint64_t>(entry->FileId.QuadPart));
        if (isDirectory && !kind.isLink && node != 0) {
            impl.m_arrSubdirectories.push_back({std::wstring(entryName), {impl.m_nVolume, node}});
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

bool CDirSearch::LinkUnreadable(std::string& reason) const {
    if (m_pImpl->m_strLinkError.empty()) {
        return false;
    }
    reason = m_pImpl->m_strLinkError;
    return true;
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
    impl.m_nVolume = 0;
    impl.m_bWideIds = false;
}

bool CDirSearch::KeepAsBase(CDirBase& base) {
    base.Close();
    if (m_pImpl->m_pHook && m_pImpl->m_bOpened &&
        (*m_pImpl->m_pHook)(m_pImpl->m_strPath, kKeepingAsBase)) {
        Close();
        return false;
    }
    std::unique_ptr<Win32Base> kept = m_pImpl->TakeAsBase();
    Close();
    if (!kept) {
        return false;
    }
    base.m_nHandle = reinterpret_cast<std::intptr_t>(kept.release());
    return true;
}
