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
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/dir_search.h"
#include "engine/fault_hook.h"
#include "engine/utf.h"

namespace {

// Large enough that a directory of a few hundred entries takes one call.
constexpr std::size_t kBufferBytes = 64 * 1024;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

constexpr int kOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens relative, below the directory dirFd, one name at a time, so that
// neither its length nor the links along it meet the limits of a single
// lookup. -1 with errno set when a step fails.
int OpenByNames(int dirFd, const std::string& relative) {
    int at = dirFd;
    if (relative.starts_with('/')) {
        at = ::open("/", kOpenFlags);
        if (at < 0) {
            return -1;
        }
    }
    std::size_t pos = 0;
    std::string name;
    for (;;) {
        while (pos < relative.size() && relative[pos] == '/') {
            ++pos;
        }
        const std::size_t end = std::min(relative.find('/', pos), relative.size());
        name.assign(relative, pos, end - pos);
        pos = end;
        while (pos < relative.size() && relative[pos] == '/') {
            ++pos;
        }
        const bool last = pos >= relative.size();
        const int fd = ::openat(at, name.empty() ? "." : name.c_str(), kOpenFlags);
        const int error = errno;
        if (at != dirFd) {
            ::close(at);
        }
        if (fd < 0) {
            errno = error;
            return -1;
        }
        if (last) {
            return fd;
        }
        at = fd;
    }
}

} // namespace

struct CDirSearch::Impl {
    int m_nFd = -1;
    DirIdentity m_identity;
    std::string m_strPath;
    std::string m_strError;
    std::u16string m_strHookPath;
    std::shared_ptr<const CDirSearch::FaultHook> m_pHook;
    std::vector<char> m_arrBuffer;
    std::size_t m_nPos = 0;
    std::size_t m_nEnd = 0;
    long m_nEntry = 0;
    bool m_bEnded = false;
    bool m_bLinkToDirectory = false;
    DirIdentity m_linkTarget;
    std::size_t m_nPathUnits = 0;

    void SetError(int error) {
        // strerror's text may live in a buffer that another thread's call
        // overwrites; the GNU _r form writes to ours when it needs one.
        char buffer[256];
        m_strError = ::strerror_r(error, buffer, sizeof buffer);
    }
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

DirOpen CDirSearch::OpenFrom(const CDirBase* base, const std::u16string& path) {
    Close();
    Impl& impl = *m_pImpl;
    impl.m_strError.clear();
    const auto fail = [&impl](int error) {
        impl.SetError(error);
        return error == EMFILE || error == ENFILE ? DirOpen::OutOfHandles : DirOpen::Failed;
    };
    impl.m_pHook = CurrentFaultHook();
    if (impl.m_pHook) {
        impl.m_strHookPath = path;
        if (const FaultAnswer answer = (*impl.m_pHook)(path, -1)) {
            return fail(answer.fault == Fault::OutOfHandles ? EMFILE : EIO);
        }
    }
    if (path.find(u'\0') != std::u16string::npos) {
        return fail(EINVAL);
    }
    // A short relative lookup from a base is much cheaper than walking the
    // whole path again for every directory of a large tree; and only the
    // part below the base meets the limits of one lookup.
    const bool fromBase = base != nullptr && base->IsOpen() && base->m_nPathUnits <= path.size();
    impl.m_strPath.clear();
    AppendFsBytes(impl.m_strPath,
                  fromBase ? std::u16string_view(path).substr(base->m_nPathUnits) : path);
    impl.m_nPathUnits = path.size();
    const int at = fromBase ? static_cast<int>(base->m_nHandle) : AT_FDCWD;
    const char* relative = impl.m_strPath.empty() ? "." : impl.m_strPath.c_str();
    int fd = impl.m_strPath.size() < PATH_MAX ? ::openat(at, relative, kOpenFlags) : -1;
    if (fd < 0 && (impl.m_strPath.size() >= PATH_MAX || errno == ENAMETOOLONG || errno == ELOOP)) {
        // Too long, or too many links, for one lookup: a name at a time. A
        // true loop of links still ends, in the step that meets it.
        fd = OpenByNames(at, impl.m_strPath);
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
    impl.m_nFd = fd;
    impl.m_identity = {static_cast<std::uint64_t>(makedev(info.stx_dev_major, info.stx_dev_minor)),
                       static_cast<std::uint64_t>(info.stx_ino)};
    if (impl.m_arrBuffer.empty()) {
        impl.m_arrBuffer.resize(kBufferBytes);
    }
    impl.m_nPos = impl.m_nEnd = 0;
    impl.m_nEntry = 0;
    impl.m_bEnded = false;
    return DirOpen::Opened;
}

bool CDirSearch::Next(std::u16string& name, bool& isDirectory) {
    Impl& impl = *m_pImpl;
    impl.m_bLinkToDirectory = false;
    if (impl.m_nFd < 0 || impl.m_bEnded) {
        return false;
    }
    for (;;) {
        if (impl.m_nPos >= impl.m_nEnd) {
            ssize_t got =
                ::getdents64(impl.m_nFd, impl.m_arrBuffer.data(), impl.m_arrBuffer.size());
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
        }
        const auto* entry =
            reinterpret_cast<const struct dirent64*>(impl.m_arrBuffer.data() + impl.m_nPos);
        impl.m_nPos += entry->d_reclen;
        if (IsDotOrDotDot(entry->d_name)) {
            continue;
        }
        if (impl.m_pHook && (*impl.m_pHook)(impl.m_strHookPath, impl.m_nEntry)) {
            impl.SetError(EIO);
            impl.m_bEnded = true;
            return false;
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
            // Followed, so a link to a directory is one; a dangling link
            // fails and counts as a file.
            directory =
                ::fstatat(impl.m_nFd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
            if (directory) {
                impl.m_bLinkToDirectory = true;
                impl.m_linkTarget = {static_cast<std::uint64_t>(info.st_dev),
                                     static_cast<std::uint64_t>(info.st_ino)};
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
    base.m_nPathUnits = impl.m_nPathUnits;
    impl.m_nFd = -1;
    Close();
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
    impl.m_pHook.reset();
}
