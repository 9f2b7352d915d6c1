#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/dir_search.h"
#include "engine/utf.h"

namespace {

// Large enough that a directory of a few hundred entries takes one call.
constexpr std::size_t kBufferBytes = 64 * 1024;

CDirSearch::FaultHook& Hook() {
    static CDirSearch::FaultHook hook;
    return hook;
}

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

struct CDirSearch::Impl {
    int m_nFd = -1;
    DirIdentity m_identity;
    std::string m_strPath;
    std::u16string m_strHookPath;
    std::vector<char> m_arrBuffer;
    std::size_t m_nPos = 0;
    std::size_t m_nEnd = 0;
    long m_nEntry = 0;
    bool m_bEnded = false;
};

CDirSearch::CDirSearch() : m_pImpl(std::make_unique<Impl>()) {}

CDirSearch::~CDirSearch() {
    Close();
}

void CDirSearch::SetFaultHookForTesting(FaultHook hook) {
    Hook() = std::move(hook);
}

bool CDirSearch::Open(const std::u16string& path) {
    Close();
    Impl& impl = *m_pImpl;
    if (Hook()) {
        impl.m_strHookPath = path;
        if (Hook()(path, -1)) {
            return false;
        }
    }
    impl.m_strPath.clear();
    AppendFsBytes(impl.m_strPath, path);
    if (impl.m_strPath.size() >= PATH_MAX || impl.m_strPath.find('\0') != std::string::npos) {
        return false;
    }
    int fd = ::open(impl.m_strPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return false;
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
        if (Hook() && Hook()(impl.m_strHookPath, impl.m_nEntry)) {
            impl.m_bEnded = true;
            return false;
        }
        ++impl.m_nEntry;

        bool directory = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            // Follows links, so a link to a directory is one; a dangling
            // link fails and counts as a file.
            struct stat info {};
            directory =
                ::fstatat(impl.m_nFd, entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        isDirectory = directory;
        name.clear();
        AppendUtf16FromFsBytes(name, entry->d_name);
        return true;
    }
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
}
