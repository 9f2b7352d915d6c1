// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// bare_walk: the floor for the scan benchmarks, a walk that keeps nothing.
//
//   bare_walk DIR      prints the number of non-directory entries below DIR
//
// It does the least a recursive listing can do: each directory is opened
// relative to its parent's descriptor, read with getdents64 into a large
// buffer, and typed by d_type (fstatat only when the file system leaves the
// type unknown). Names are neither converted, copied, sorted nor printed, and
// symbolic links are counted, never followed. Each level of the recursion
// keeps its descriptor and its buffer open while its subdirectories are
// visited, so a tree deeper than the descriptor limit is cut off there; the
// generated trees are six levels deep.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

class CBareWalker {
public:
    unsigned long long Files() const { return m_nFiles; }

    void Walk(int dirFd, std::size_t depth) {
        if (m_arrBuffers.size() <= depth) {
            m_arrBuffers.push_back(std::make_unique<char[]>(kBufferSize));
        }
        char* buffer = m_arrBuffers[depth].get();
        for (;;) {
            ssize_t got = getdents64(dirFd, buffer, kBufferSize);
            if (got <= 0) {
                break;
            }
            for (ssize_t offset = 0; offset < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
                offset += entry->d_reclen;
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
                    continue;
                }
                unsigned char type = entry->d_type;
                if (type == DT_UNKNOWN) {
                    struct stat info {};
                    if (fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                        continue;
                    }
                    type = S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
                }
                if (type != DT_DIR) {
                    ++m_nFiles;
                    continue;
                }
                int childFd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (childFd >= 0) {
                    Walk(childFd, depth + 1);
                    close(childFd);
                }
            }
        }
    }

private:
    unsigned long long m_nFiles = 0;
    std::vector<std::unique_ptr<char[]>> m_arrBuffers;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_walk DIR\n");
        return 2;
    }
    int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "bare_walk: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    CBareWalker walker;
    walker.Walk(fd, 0);
    close(fd);
    std::printf("%llu\n", walker.Files());
    return 0;
}
