// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT

// The directory listing on Linux: openat from a kept base, getdents64, d_type,
// and a stat only for links and for file systems that do not report types.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/dir_search.h"
#include "engine/fault_hook.h"
#include "engine/utf.h"

namespace {

// What a read of a listing asks for. On FUSE each read is a request to the
// server for that much (up to the connection's limit), a round trip on a
// share, and the kernel sets that much aside for every read: so a listing
// is read 64 KiB at a time, enough for a few hundred entries, and once a
// read comes back half full or more, as much as the buffer holds, so that
// a directory of thousands takes few round trips.
constexpr std::size_t kFirstReadBytes = 64 * 1024;
constexpr std::size_t kBufferBytes = 256 * 1024;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// A directory passed through on the way, which needs searching, not reading.
constexpr int kPassFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// How a lookup a name at a time ended, beside errno.
struct Lookup {
    int linksLeft = CDirSearch::kMostLinks;
    bool tooManyLinks = false; // the walk's own bound on links was met
    bool loop = false;         // the links lead round in a circle: nowhere
    // Each link met: the directory holding it and the path left to resolve
    // from it, the link's name first. The same twice is a circle.
    std::vector<std::pair<DirIdentity, std::string>> seen;

    // Notes the link name in the directory at, with rest left after it;
    // false when that was met before.
    bool IsNew(int at, const std::string& name, const std::string& rest, std::size_t pos) {
        struct stat info {};
        if (::fstat(at, &info) != 0) {
            return true;
        }
        std::pair<DirIdentity, std::string> state(
            DirIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)},
            name);
        state.second.push_back('/');
        state.second.append(rest, pos);
        if (std::find(seen.begin(), seen.end(), state) != seen.end()) {
            return false;
        }
        seen.push_back(std::move(state));
        return true;
    }
};

// The text of the symbolic link name in dirFd, in target: false when name
// is no link (or cannot be read as one).
bool ReadLink(int dirFd, const char* name, std::string& target) {
    char buffer[PATH_MAX];
    const ssize_t got = ::readlinkat(dirFd, name, buffer, sizeof buffer);
    if (got < 0) {
        return false;
    }
    target.assign(buffer, static_cast<std::size_t>(got));
    return true;
}

// Opens path below the directory dirFd one name at a time, reading each
// symbolic link on the way itself, so that neither the path's length nor the
// system's limit on links in one lookup applies: at most kMostLinks links
// are followed. The last name is opened with lastFlags (O_PATH for a mere
// look), what leads there only searched. -1 with errno set when a step
// fails; lookup says whether the bound on links ended it. At most two
// descriptors are open at once beside dirFd.
int OpenByNames(int dirFd, const std::string& path, int lastFlags, Lookup& lookup) {
    int at = dirFd;
    const auto leave = [&at, dirFd](int fd) {
        if (at != dirFd && at != fd) {
            const int error = errno;
            ::close(at);
            errno = error;
        }
        return fd;
    };
    std::string rest = path;
    std::string name;
    std::string target;
    std::size_t pos = 0;
    for (;;) {
        if (pos == 0 && rest.starts_with('/')) {
            const int root = ::open("/", kPassFlags);
            if (root < 0) {
                return leave(-1);
            }
            leave(root);
            at = root;
        }
        while (pos < rest.size() && rest[pos] == '/') {
            ++pos;
        }
        const std::size_t end = std::min(rest.find('/', pos), rest.size());
        name.assign(rest, pos, end - pos);
        pos = end;
        while (pos < rest.size() && rest[pos] == '/') {
            ++pos;
        }
        const bool last = pos >= rest.size();
        if (!last && (name.empty() || name == ".")) {
            continue;
        }
        const char* component = name.empty() ? "." : name.c_str();
        const int flags = last ? lastFlags | O_NOFOLLOW : kPassFlags;
        int fd = ::openat(at, component, flags);
        if (fd >= 0 && last && (lastFlags & O_PATH) != 0) {
            // O_PATH opens a link itself rather than refuse it.
            struct stat info {};
            if (::fstat(fd, &info) == 0 && S_ISLNK(info.st_mode)) {
                ::close(fd);
                fd = -1;
                errno = ELOOP;
            }
        }
        if (fd < 0 && (errno == ELOOP || errno == ENOTDIR) && !name.empty() && name != "." &&
            name != "..") {
            const int error = errno;
            if (!ReadLink(at, component, target)) {
                errno = error;
                return leave(-1);
            }
            if (!lookup.IsNew(at, name, rest, pos)) {
                lookup.loop = true;
                errno = ELOOP;
                return leave(-1);
            }
            if (--lookup.linksLeft < 0) {
                lookup.tooManyLinks = true;
                errno = ELOOP;
                return leave(-1);
            }
            // The link's text takes its place, resolved from the directory
            // that holds it (or from the root).
            if (!last) {
                target.push_back('/');
                target.append(rest, pos);
            }
            rest.swap(target);
            pos = 0;
            continue;
        }
        if (fd < 0) {
            return leave(-1);
        }
        leave(fd);
        if (last) {
            return fd;
        }
        at = fd;
    }
}

// What a reason gains when the bound on links ended a lookup.
constexpr const char* kTooManyLinks = " (more than 1000 links followed)";
static_assert(CDirSearch::kMostLinks == 1000, "kTooManyLinks names the bound");

std::string ErrorString(int error) {
    // strerror's text may live in a buffer that another thread's call
    // overwrites; the GNU _r form writes to ours when it needs one.
    char buffer[256];
    return ::strerror_r(error, buffer, sizeof buffer);
}

} // namespace

struct CDirSearch::Impl {
    int m_nFd = -1;
    DirIdentity m_identity;
    std::string m_strPath;
    std::string m_strError;
    std::u16string m_strHookPath;
    std::shared_ptr<const CDirSearch::FaultHook> m_pHook;
    // Not cleared: only what the listings fill becomes resident.
    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nPos = 0;
    std::size_t m_nEnd = 0;
    std::size_t m_nReadBytes = kFirstReadBytes; // what the next read asks for
    long m_nEntry = 0;
    bool m_bEnded = false;
    bool m_bLinkToDirectory = false;
    DirIdentity m_linkTarget;
    // Why the last entry, a link, could not be followed to its end; empty
    // when it could, or was no link.
    std::string m_strLinkError;

    void SetError(int error) { m_strError = ErrorString(error); }

    // Classifies the link name: true when it leads to a directory, whose
    // status info then holds.
    bool FollowLink(const char* name, struct stat& info);
};

void CDirBase::Close() {
    if (m_nHandle != -1) {
        ::close(static_cast<int>(m_nHandle));
        m_nHandle = -1;
    }
}

CDirSearch::CDirSearch() : m_pImpl(std::make_unique<Impl>()) {}

CDirSearch::~CDirSearch() {
    Close();
}

DirOpen CDirSearch::OpenFrom(const CDirBase* base, const std::u16string& path,
                             std::u16string_view wholePath) {
    Close();
    Impl& impl = *m_pImpl;
    impl.m_strError.clear();
    Lookup lookup;
    const auto fail = [&impl, &lookup](int error) {
        impl.SetError(error);
        if (lookup.tooManyLinks) {
            impl.m_strError.append(kTooManyLinks);
        }
        return error == EMFILE || error == ENFILE ? DirOpen::OutOfHandles : DirOpen::Failed;
    };
    impl.m_pHook = CurrentFaultHook();
    bool noIdentity = false;
    if (impl.m_pHook) {
        impl.m_strHookPath = wholePath.empty() ? path : std::u16string(wholePath);
        const FaultAnswer answer = (*impl.m_pHook)(impl.m_strHookPath, -1);
        if (answer) {
            return fail(answer.fault == Fault::OutOfHandles ? EMFILE : EIO);
        }
        noIdentity = answer.fault == Fault::NoIdentity;
    }
    if (path.find(u'\0') != std::u16string::npos) {
        return fail(EINVAL);
    }
    // A short relative lookup from a base is much cheaper than walking the
    // whole path again for every directory of a large tree; and only the
    // part below the base meets the limits of one lookup.
    const bool fromBase = base != nullptr && base->IsOpen();
    impl.m_strPath.clear();
    AppendFsBytes(impl.m_strPath, path);
    const int at = fromBase ? static_cast<int>(base->m_nHandle) : AT_FDCWD;
    const char* relative = impl.m_strPath.empty() ? "." : impl.m_strPath.c_str();
    int fd = impl.m_strPath.size() < PATH_MAX ? ::openat(at, relative, kOpenFlags) : -1;
    if (fd < 0 && (impl.m_strPath.size() >= PATH_MAX || errno == ENAMETOOLONG || errno == ELOOP)) {
        // Too long, or too many links, for one lookup: a name at a time. A
        // true loop of links still ends, at the bound.
        fd = OpenByNames(at, relative, kOpenFlags, lookup);
    }
    if (fd < 0) {
        return fail(errno);
    }
    // The identity never changes while the directory is open, so the
    // attributes the open itself brought serve: on a network file system
    // a fresh stat is one more round trip for every directory.
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    // A file system that cannot give the node number clears its bit and
    // leaves a stand-in there, which would make its directories one.
    noIdentity = noIdentity || (info.stx_mask & STATX_INO) == 0;
    impl.m_nFd = fd;
    impl.m_identity = {static_cast<std::uint64_t>(makedev(info.stx_dev_major, info.stx_dev_minor)),
                       noIdentity ? 0 : static_cast<std::uint64_t>(info.stx_ino)};
    if (!impl.m_pBuffer) {
        impl.m_pBuffer = std::make_unique_for_overwrite<char[]>(kBufferBytes);
    }
    impl.m_nPos = impl.m_nEnd = 0;
    impl.m_nReadBytes = kFirstReadBytes;
    impl.m_nEntry = 0;
    impl.m_bEnded = false;
    return DirOpen::Opened;
}

bool CDirSearch::Next(std::u16string& name, bool& isDirectory) {
    Impl& impl = *m_pImpl;
    impl.m_bLinkToDirectory = false;
    impl.m_strLinkError.clear();
    if (impl.m_nFd < 0 || impl.m_bEnded) {
        return false;
    }
    for (;;) {
        if (impl.m_nPos >= impl.m_nEnd) {
            ssize_t got = ::getdents64(impl.m_nFd, impl.m_pBuffer.get(), impl.m_nReadBytes);
            if (got <= 0) {
                // The end, or a read that broke off: either way no more
                // entries, and the reason for the second.
                if (got < 0) {
                    impl.SetError(errno);
                }
                impl.m_bEnded = true;
                return false;
            }
            impl.m_nPos = 0;
            impl.m_nEnd = static_cast<std::size_t>(got);
            if (impl.m_nEnd >= impl.m_nReadBytes / 2) {
                impl.m_nReadBytes = kBufferBytes;
            }
        }
        const auto* entry =
            reinterpret_cast<const struct dirent64*>(impl.m_pBuffer.get() + impl.m_nPos);
        impl.m_nPos += entry->d_reclen;
        if (IsDotOrDotDot(entry->d_name)) {
            continue;
        }
        bool noIdentity = false;
        if (impl.m_pHook) {
            const FaultAnswer answer = (*impl.m_pHook)(impl.m_strHookPath, impl.m_nEntry);
            if (answer) {
                impl.SetError(EIO);
                impl.m_bEnded = true;
                return false;
            }
            noIdentity = answer.fault == Fault::NoIdentity;
        }
        ++impl.m_nEntry;

        bool directory = entry->d_type == DT_DIR;
        bool link = entry->d_type == DT_LNK;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(impl.m_nFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                directory = S_ISDIR(info.st_mode);
                link = S_ISLNK(info.st_mode);
            }
        }
        if (link) {
            struct stat info {};
            directory = impl.FollowLink(entry->d_name, info);
            if (directory) {
                impl.m_bLinkToDirectory = true;
                impl.m_linkTarget = {static_cast<std::uint64_t>(info.st_dev),
                                     noIdentity ? 0 : static_cast<std::uint64_t>(info.st_ino)};
            }
        }
        isDirectory = directory;
        name.clear();
        AppendUtf16FromFsBytes(name, entry->d_name);
        return true;
    }
}

bool CDirSearch::KeepAsBase(CDirBase& base) {
    Impl& impl = *m_pImpl;
    base.Close();
    if (impl.m_nFd < 0 || (impl.m_pHook && (*impl.m_pHook)(impl.m_strHookPath, kKeepingAsBase))) {
        Close();
        return false;
    }
    base.m_nHandle = impl.m_nFd;
    impl.m_nFd = -1;
    Close();
    return true;
}

bool CDirSearch::Impl::FollowLink(const char* name, struct stat& info) {
    // Followed, so a link to a directory is one. A dangling link, one
    // through a file, or a circle of links, is a file and nothing more; one
    // whose end cannot be examined is a file too, and says why.
    int error = ::fstatat(m_nFd, name, &info, 0) == 0 ? 0 : errno;
    Lookup lookup;
    if (error == ELOOP || error == ENAMETOOLONG) {
        // More links in a row than one lookup follows: one at a time.
        const int end = OpenByNames(m_nFd, name, O_PATH | O_CLOEXEC, lookup);
        error = end >= 0 && ::fstat(end, &info) == 0 ? 0 : errno;
        if (end >= 0) {
            ::close(end);
        }
    }
    if (error == 0) {
        return S_ISDIR(info.st_mode);
    }
    if (error != ENOENT && error != ENOTDIR && !lookup.loop) {
        m_strLinkError = ErrorString(error);
        if (lookup.tooManyLinks) {
            m_strLinkError.append(kTooManyLinks);
        }
    }
    return false;
}

bool CDirSearch::LinkUnreadable(std::string& reason) const {
    if (m_pImpl->m_strLinkError.empty()) {
        return false;
    }
    reason = m_pImpl->m_strLinkError;
    return true;
}

bool CDirSearch::LinkTarget(DirIdentity& target) const {
    if (!m_pImpl->m_bLinkToDirectory) {
        return false;
    }
    target = m_pImpl->m_linkTarget;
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
    if (impl.m_nFd >= 0) {
        ::close(impl.m_nFd);
        impl.m_nFd = -1;
    }
    impl.m_identity = {};
    impl.m_nPos = impl.m_nEnd = 0;
    impl.m_bEnded = false;
    impl.m_bLinkToDirectory = false;
    impl.m_strLinkError.clear();
    impl.m_pHook.reset();
}
