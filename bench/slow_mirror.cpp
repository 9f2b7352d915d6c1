// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// slow_mirror: a read-only FUSE mirror of a local tree that waits on every
// request, as a share across a network does, and counts how many requests it
// serves at once and how many of each kind it was sent.
//
//   slow_mirror [--delay-ms N] [--threads N] [--peak-file FILE] [--no-identity NAME]
//               [--readdirplus yes|no] SOURCE MOUNTPOINT
//
// It runs in the foreground until the mount point is unmounted
// (`fusermount3 -u MOUNTPOINT`) or it is sent SIGINT or SIGTERM; then it
// prints "peak concurrent requests: N of M served" and, with --peak-file,
// writes N to FILE, and then the kernel's requests by kind, as they came
// from /dev/fuse, mounting included:
//
//   requests: LOOKUP 12 GETATTR 25 INIT 1 OPENDIR 13 READDIR 26 RELEASEDIR 13
//
// The peak is also in FILE while it runs, rewritten as it rises, so a
// caller may read it before it unmounts.
//
// The kernel keeps nothing: entry, attribute and negative lookups time out at
// once, so every lookup, stat, open, read of a directory and link goes to the
// server, and the server answers on up to --threads threads (default 512),
// each request after --delay-ms (default 1). Inode numbers are the source's,
// so the walk sees the tree's own identities; but every entry named as
// --no-identity says has inode number 0, as on a file system without file
// IDs, for the tests of a walk that meets such a directory. The kernel may
// read directories with their entries' attributes (READDIRPLUS) as it
// chooses; --readdirplus no keeps it to plain READDIR, yes to READDIRPLUS.
#define FUSE_USE_VERSION 312
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <fuse3/fuse_lowlevel.h>
#include <linux/fuse.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/tool_args.h"

namespace {

const char kUsage[] =
    "usage: slow_mirror [--delay-ms N] [--threads N] [--peak-file FILE] [--no-identity NAME]\n"
    "                   [--readdirplus yes|no] SOURCE MOUNTPOINT\n"
    "Mirrors SOURCE read-only at MOUNTPOINT through FUSE, every request answered after\n"
    "a delay, with the kernel's caches off; runs until unmounted, then prints the most\n"
    "requests it served at once and the requests it was sent, by kind.\n"
    "  --delay-ms N     wait N milliseconds on every request (default 1; 0 for none)\n"
    "  --threads N      serve on up to N threads (default 512)\n"
    "  --peak-file FILE keep the peak count of concurrent requests in FILE\n"
    "  --no-identity NAME  give every entry named NAME inode number 0\n"
    "  --readdirplus yes|no  directories read always, or never, with their entries'\n"
    "                   attributes (default: as the kernel chooses)\n";

// The kernel's requests a walk may send, by their opcode; others print as
// "opcode-N". Newer kernels than <linux/fuse.h> knows ask for STATX once;
// libfuse 3.14 does not know it either, and the kernel asks no more.
struct Opcode {
    std::uint32_t opcode;
    const char* name;
};
constexpr Opcode kOpcodes[] = {
    {FUSE_LOOKUP, "LOOKUP"},
    {FUSE_FORGET, "FORGET"},
    {FUSE_GETATTR, "GETATTR"},
    {FUSE_READLINK, "READLINK"},
    {FUSE_OPEN, "OPEN"},
    {FUSE_READ, "READ"},
    {FUSE_STATFS, "STATFS"},
    {FUSE_RELEASE, "RELEASE"},
    {FUSE_GETXATTR, "GETXATTR"},
    {FUSE_FLUSH, "FLUSH"},
    {FUSE_INIT, "INIT"},
    {FUSE_OPENDIR, "OPENDIR"},
    {FUSE_READDIR, "READDIR"},
    {FUSE_RELEASEDIR, "RELEASEDIR"},
    {FUSE_ACCESS, "ACCESS"},
    {FUSE_INTERRUPT, "INTERRUPT"},
    {FUSE_DESTROY, "DESTROY"},
    {FUSE_BATCH_FORGET, "BATCH_FORGET"},
    {FUSE_READDIRPLUS, "READDIRPLUS"},
    {52, "STATX"},
};
// Opcodes above this are counted together, as "other".
constexpr std::size_t kMostOpcode = 63;

struct Mirror {
    std::string source;
    std::chrono::microseconds delay{1000};
    std::string peakFile;
    std::string noIdentity;
    std::atomic<unsigned> inFlight{0};
    std::atomic<unsigned> peak{0};
    std::atomic<unsigned long> served{0};
    std::mutex peakFileMutex;
    // The requests read from /dev/fuse by opcode (the last: any larger).
    std::array<std::atomic<unsigned long>, kMostOpcode + 2> sent{};
    enum class Plus { KernelChooses, Always, Never } readdirPlus = Plus::KernelChooses;
};

Mirror& TheMirror() {
    static Mirror mirror;
    return mirror;
}

void WritePeak(Mirror& mirror, unsigned peak) {
    if (mirror.peakFile.empty()) {
        return;
    }
    std::lock_guard lock(mirror.peakFileMutex);
    // Only ever upwards, whichever thread comes last.
    if (peak < mirror.peak.load()) {
        return;
    }
    const std::string partial = mirror.peakFile + ".new";
    if (std::FILE* out = std::fopen(partial.c_str(), "w")) {
        std::fprintf(out, "%u\n", peak);
        std::fclose(out);
        std::rename(partial.c_str(), mirror.peakFile.c_str());
    }
}

// One request being served: counted for the whole of it, its wait included.
class CRequest {
public:
    CRequest() : m_mirror(TheMirror()) {
        m_mirror.served.fetch_add(1, std::memory_order_relaxed);
        const unsigned now = m_mirror.inFlight.fetch_add(1) + 1;
        unsigned peak = m_mirror.peak.load();
        while (now > peak && !m_mirror.peak.compare_exchange_weak(peak, now)) {
        }
        if (now > peak) {
            WritePeak(m_mirror, now);
        }
        if (m_mirror.delay.count() > 0) {
            std::this_thread::sleep_for(m_mirror.delay);
        }
    }
    ~CRequest() { m_mirror.inFlight.fetch_sub(1); }
    CRequest(const CRequest&) = delete;
    CRequest& operator=(const CRequest&) = delete;

private:
    Mirror& m_mirror;
};

// Every request the kernel sends passes here on its way to libfuse, which
// then answers it (FORGET and INTERRUPT with no answer at all).
ssize_t ReadRequest(int fd, void* buffer, size_t size, void*) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= static_cast<ssize_t>(sizeof(fuse_in_header))) {
        fuse_in_header header;
        std::memcpy(&header, buffer, sizeof header);
        TheMirror().sent[std::min<std::size_t>(header.opcode, kMostOpcode + 1)].fetch_add(
            1, std::memory_order_relaxed);
    }
    return got;
}

ssize_t WriteReply(int fd, iovec* parts, int count, void*) {
    return ::writev(fd, parts, count);
}

// "requests: LOOKUP 12 OPENDIR 3 ...", the kinds sent at all.
std::string RequestsSent(const Mirror& mirror) {
    std::string line = "requests:";
    for (std::size_t opcode = 0; opcode < mirror.sent.size(); ++opcode) {
        const unsigned long count = mirror.sent[opcode].load();
        if (count == 0) {
            continue;
        }
        std::string name = opcode > kMostOpcode ? "other" : "opcode-" + std::to_string(opcode);
        for (const Opcode& known : kOpcodes) {
            if (known.opcode == opcode) {
                name = known.name;
            }
        }
        line += " " + name + " " + std::to_string(count);
    }
    return line;
}

std::string Source(const char* path) {
    return TheMirror().source + path;
}

// The inode number the mirror gives the entry name.
ino_t InodeOf(std::string_view name, ino_t inode) {
    const std::string& unknown = TheMirror().noIdentity;
    return !unknown.empty() && name == unknown ? 0 : inode;
}

// A directory's entries, read whole on opendir, served from an index.
struct OpenDir {
    struct Entry {
        std::string name;
        ino_t inode;
        mode_t type;
    };
    std::vector<Entry> entries;
};

void* Init(fuse_conn_info* connection, fuse_config* config) {
    // A share's server answers many requests at once; the kernel's default
    // keeps a dozen of the asynchronous ones (a directory's release) going.
    connection->max_background = 1024;
    connection->congestion_threshold = 1024;
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;
    config->kernel_cache = 0;
    constexpr unsigned kPlus = FUSE_CAP_READDIRPLUS;
    constexpr unsigned kAuto = FUSE_CAP_READDIRPLUS_AUTO;
    switch (TheMirror().readdirPlus) {
    case Mirror::Plus::Always:
        connection->want = (connection->want | kPlus) & ~kAuto;
        break;
    case Mirror::Plus::Never:
        connection->want &= ~(kPlus | kAuto);
        break;
    case Mirror::Plus::KernelChooses:
        break;
    }
    return nullptr;
}

int GetAttr(const char* path, struct stat* info, fuse_file_info*) {
    CRequest request;
    if (::lstat(Source(path).c_str(), info) != 0) {
        return -errno;
    }
    const char* name = std::strrchr(path, '/');
    info->st_ino = InodeOf(name != nullptr ? name + 1 : path, info->st_ino);
    return 0;
}

int ReadLink(const char* path, char* buffer, size_t size) {
    CRequest request;
    const ssize_t got = ::readlink(Source(path).c_str(), buffer, size - 1);
    if (got < 0) {
        return -errno;
    }
    buffer[got] = '\0';
    return 0;
}

int OpenDirectory(const char* path, fuse_file_info* file) {
    CRequest request;
    DIR* dir = ::opendir(Source(path).c_str());
    if (dir == nullptr) {
        return -errno;
    }
    auto open = std::make_unique<OpenDir>();
    while (const dirent* entry = ::readdir(dir)) {
        open->entries.push_back({entry->d_name, entry->d_ino, DTTOIF(entry->d_type)});
    }
    ::closedir(dir);
    file->fh = reinterpret_cast<std::uint64_t>(open.release());
    return 0;
}

// Each of the kernel's reads of the listing comes here, and waits, so a large
// directory costs a round trip a page of entries as it would on a share.
int ReadDirectory(const char*, void* buffer, fuse_fill_dir_t fill, off_t offset,
                  fuse_file_info* file, fuse_readdir_flags) {
    CRequest request;
    const auto* open = reinterpret_cast<const OpenDir*>(file->fh);
    for (auto at = static_cast<std::size_t>(offset); at < open->entries.size(); ++at) {
        const OpenDir::Entry& entry = open->entries[at];
        struct stat info {};
        info.st_ino = InodeOf(entry.name, entry.inode);
        info.st_mode = entry.type;
        if (fill(buffer, entry.name.c_str(), &info, static_cast<off_t>(at + 1),
                 static_cast<fuse_fill_dir_flags>(0)) != 0) {
            break;
        }
    }
    return 0;
}

int ReleaseDirectory(const char*, fuse_file_info* file) {
    CRequest request;
    delete reinterpret_cast<OpenDir*>(file->fh);
    return 0;
}

int Open(const char* path, fuse_file_info* file) {
    CRequest request;
    if ((file->flags & O_ACCMODE) != O_RDONLY) {
        return -EROFS;
    }
    const int fd = ::open(Source(path).c_str(), file->flags);
    if (fd < 0) {
        return -errno;
    }
    file->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    CRequest request;
    const ssize_t got = ::pread(static_cast<int>(file->fh), buffer, size, offset);
    return got < 0 ? -errno : static_cast<int>(got);
}

int Release(const char*, fuse_file_info* file) {
    CRequest request;
    ::close(static_cast<int>(file->fh));
    return 0;
}

int StatFs(const char* path, struct statvfs* info) {
    CRequest request;
    return ::statvfs(Source(path).c_str(), info) == 0 ? 0 : -errno;
}

fuse_operations Operations() {
    fuse_operations ops{};
    ops.init = Init;
    ops.getattr = GetAttr;
    ops.readlink = ReadLink;
    ops.opendir = OpenDirectory;
    ops.readdir = ReadDirectory;
    ops.releasedir = ReleaseDirectory;
    ops.open = Open;
    ops.read = Read;
    ops.release = Release;
    ops.statfs = StatFs;
    return ops;
}

} // namespace

int main(int argc, char** argv) {
    Mirror& mirror = TheMirror();
    std::size_t delayMs = 1;
    bool noDelay = false;
    std::size_t threads = 512;
    std::vector<std::string> operands;
    const std::vector<COptionSpec> options = {
        {'\0', "delay-ms", true,
         [&](std::string_view value) {
             noDelay = value == "0";
             return noDelay ? std::string() : ReadCount(value, "--delay-ms", delayMs);
         }},
        {'\0', "threads", true,
         [&](std::string_view value) { return ReadCount(value, "--threads", threads); }},
        {'\0', "peak-file", true,
         [&](std::string_view value) {
             mirror.peakFile = value;
             return std::string();
         }},
        {'\0', "no-identity", true,
         [&](std::string_view value) {
             mirror.noIdentity = value;
             return std::string();
         }},
        {'\0', "readdirplus", true,
         [&](std::string_view value) {
             if (value != "yes" && value != "no") {
                 return std::string("--readdirplus takes yes or no");
             }
             mirror.readdirPlus = value == "yes" ? Mirror::Plus::Always : Mirror::Plus::Never;
             return std::string();
         }},
    };
    if (const int status = ReadToolArguments(argc, argv, kUsage, options, 2, 2, operands);
        status >= 0) {
        return status;
    }
    mirror.delay = std::chrono::microseconds(noDelay ? 0 : delayMs * 1000);
    char* real = ::realpath(operands[0].c_str(), nullptr);
    if (real == nullptr) {
        std::fprintf(stderr, "slow_mirror: %s: %s\n", operands[0].c_str(), std::strerror(errno));
        return 1;
    }
    mirror.source = real;
    std::free(real);
    if (mirror.source == "/") {
        mirror.source.clear();
    }

    // ro and the server's own options; no -f: the loop below runs here.
    std::vector<std::string> words = {argv[0], "-o", "ro,fsname=slow_mirror,default_permissions"};
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    fuse_args args = FUSE_ARGS_INIT(static_cast<int>(pointers.size()), pointers.data());
    const fuse_operations ops = Operations();
    fuse* server = fuse_new(&args, &ops, sizeof ops, nullptr);
    if (server == nullptr) {
        return 1;
    }
    int status = 1;
    if (fuse_mount(server, operands[1].c_str()) == 0) {
        fuse_session* session = fuse_get_session(server);
        static const fuse_custom_io kCountingIo = {WriteReply, ReadRequest, nullptr, nullptr};
        if (fuse_session_custom_io(session, &kCountingIo, fuse_session_fd(session)) == 0 &&
            fuse_set_signal_handlers(session) == 0) {
            fuse_loop_config* loop = fuse_loop_cfg_create();
            fuse_loop_cfg_set_max_threads(loop, static_cast<unsigned>(threads));
            fuse_loop_cfg_set_idle_threads(loop, static_cast<unsigned>(threads));
            // Each thread reads requests through a descriptor of its own.
            fuse_loop_cfg_set_clone_fd(loop, 1);
            status = fuse_loop_mt(server, loop) == 0 ? 0 : 1;
            fuse_loop_cfg_destroy(loop);
            fuse_remove_signal_handlers(session);
        }
        fuse_unmount(server);
    }
    fuse_destroy(server);
    fuse_opt_free_args(&args);
    const unsigned peak = mirror.peak.load();
    WritePeak(mirror, peak);
    std::printf("peak concurrent requests: %u of %lu served\n%s\n", peak, mirror.served.load(),
                RequestsSent(mirror).c_str());
    return status;
}
