// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/dir_search.h"
#include "engine/fault_hook.h"
#include "engine/utf.h"

namespace {

// Large enough that a directory of a few hundred entries takes one call.
constexpr std::size_t kBufferBytes = 64 * 1024;
// How many levels of a walk keep their directory open as a base.
constexpr std::size_t kMaxBases = 32;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A directory kept open so that paths below it open relative to it.
struct Base {
    int fd = -1;      // -1 for a level that keeps none
    std::string path; // ends in '/'
};

} // namespace

struct CDirSearch::Impl {
    // The innermost base that path lies below, or null. Base paths end in a
    // separator, so "/a" never claims "/ab/".
    const Base* BaseOf(const std::string& path) const {
        for (auto it = m_arrBases.rbegin(); it != m_arrBases.rend(); ++it) {
            if (it->fd >= 0 && path.size() > it->path.size() && path.starts_with(it->path)) {
                return &*it;
            }
        }
        return nullptr;
    }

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
    std::vector<Base> m_arrBases;
    std::size_t m_nOpenBases = 0;
};

CDirSearch::CDirSearch() : m_pImpl(std::make_unique<Impl>()) {}

CDirSearch::~CDirSearch() {
    Close();
    // Bases are left open when a walk ends by an exception.
    for (const Base& base : m_pImpl->m_arrBases) {
        if (base.fd >= 0) {
            ::close(base.fd);
        }
    }
}

bool CDirSearch::Open(const std::u16string& path) {
    Close();
    Impl& impl = *m_pImpl;
    impl.m_strError.clear();
    const auto fail = [&impl](int error) {
        // strerror's text may live in a buffer that another thread's call
        // overwrites; the _r form writes to ours when it needs one.
        char buffer[256];
        impl.m_strError = ::strerror_r(error, buffer, sizeof buffer);
        return false;
    };
    impl.m_pHook = CurrentFaultHook();
    if (impl.m_pHook) {
        impl.m_strHookPath = path;
        if ((*impl.m_pHook)(path, -1)) {
            return fail(EIO);
        }
    }
    impl.m_strPath.clear();
    AppendFsBytes(impl.m_strPath, path);
    if (impl.m_strPath.size() >= PATH_MAX) {
        return fail(ENAMETOOLONG);
    }
    if (impl.m_strPath.find('\0') != std::string::npos) {
        return fail(EINVAL);
    }
    // A short relative lookup from a base is much cheaper than walking the
    // whole path again for every directory of a large tree.
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    const Base* base = impl.BaseOf(impl.m_strPath);
    int fd = base != nullptr
                 ? ::openat(base->fd, impl.m_strPath.c_str() + base->path.size(), kFlags)
                 : ::open(impl.m_strPath.c_str(), kFlags);
    if (fd < 0) {
        return fail(errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    impl.m_nFd = fd;
    impl.m_identity = {static_cast<std::uint64_t>(info.st_dev),
                       static_cast<std::uint64_t>(info.st_ino)};
    if (impl.m_arrBuffer.empty()) {
        impl.m_arrBuffer.resize(kBufferBytes);
    }
    impl.m_nPos = impl.m_nEnd = 0;
    impl.m_nEntry = 0;
    impl.m_bEnded = false;
    return true;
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
                // The end, or a read that broke off: either way no more entries.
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

void CDirSearch::Descend() {
    Impl& impl = *m_pImpl;
    // Allocate before the descriptor changes hands, so that a failed
    // allocation leaves it with the search, which closes it.
    Base& base = impl.m_arrBases.emplace_back();
    if (impl.m_nFd >= 0 && impl.m_nOpenBases < kMaxBases) {
        base.path = impl.m_strPath;
        if (!base.path.ends_with('/')) {
            base.path.push_back('/');
        }
        base.fd = impl.m_nFd;
        impl.m_nFd = -1;
        ++impl.m_nOpenBases;
    }
    Close();
}

void CDirSearch::Ascend() {
    Impl& impl = *m_pImpl;
    if (impl.m_arrBases.empty()) {
        return;
    }
    if (impl.m_arrBases.back().fd >= 0) {
        ::close(impl.m_arrBases.back().fd);
        --impl.m_nOpenBases;
    }
    impl.m_arrBases.pop_back();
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
