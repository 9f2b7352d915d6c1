// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The platform's directory listing, behind one small facade.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

// What tells two directories apart however they were reached: on POSIX the
// device and inode numbers; on Windows the volume serial number and the
// 128-bit file ID of FILE_ID_INFO, as the 64-bit ID is not unique on every
// file system (ReFS), or the 64-bit ID and its serial number where a volume
// gives no 128-bit IDs. The build picks the width (ZENDREL_NODE_BITS), so
// that POSIX keeps two words. A node number of 0 says that the file system
// gave none that tells the directory apart (on Windows also where it
// reported all ones: engine/dir_entry_win32.h).
//
//   {0x10301, 0xa72437}          device and inode
//   {0x5A000000, 0x2437, 0x1F}   a volume and a 128-bit file ID (Windows)
struct DirIdentity {
    std::uint64_t device = 0;
    // The node number, or the low half of a 128-bit file ID.
    std::uint64_t node = 0;
#if ZENDREL_NODE_BITS == 128
    // The high half of a 128-bit file ID; 0 for a 64-bit one.
    std::uint64_t nodeHigh = 0;
#endif
    friend bool operator==(const DirIdentity&, const DirIdentity&) = default;
};

// The bits of identity's node number above the low 64: none (0) where the
// build's node numbers have 64 bits.
constexpr std::uint64_t NodeHigh([[maybe_unused]] const DirIdentity& identity) {
#if ZENDREL_NODE_BITS == 128
    return identity.nodeHigh;
#else
    return 0;
#endif
}

// A directory kept open after its listing, so that the directories below it
// open relative to it (CDirSearch::OpenFrom) rather than by their whole
// path, which neither the path's length nor the links along it then limit.
// Closed when it goes. Several threads may open from one base at once; the
// owner keeps it until they are done. On Windows a base holds no handle: it
// is the directory's long path and what its listing said of its
// subdirectories, from which the path below is opened.
class CDirBase {
public:
    CDirBase() = default;
    ~CDirBase() { Close(); }
    CDirBase(CDirBase&& other) noexcept : m_nHandle(std::exchange(other.m_nHandle, -1)) {}
    CDirBase& operator=(CDirBase&& other) noexcept {
        if (this != &other) {
            Close();
            m_nHandle = std::exchange(other.m_nHandle, -1);
        }
        return *this;
    }
    CDirBase(const CDirBase&) = delete;
    CDirBase& operator=(const CDirBase&) = delete;

    bool IsOpen() const { return m_nHandle != -1; }
    void Close();

private:
    friend class CDirSearch;
    std::intptr_t m_nHandle = -1;
};

// How an open went. OutOfHandles is a shortage, not a verdict: the process
// (EMFILE) or the system (ENFILE, or ERROR_TOO_MANY_OPEN_FILES) has no
// descriptor to give, and the same open may succeed once one is closed.
enum class DirOpen { Opened, Failed, OutOfHandles };

// Lists one directory at a time. Open it, call Next until it returns false,
// then Close, KeepAsBase, or Open the next one; the same object can be
// reused, which keeps its buffers. "." and ".." are never yielded.
//
// An entry is a directory when it is one, or when it is a symbolic link that
// leads to one; a dangling link, or a link to a file, is a file. The type
// comes from the listing itself and costs a stat only for links and for file
// systems that do not report types.
//
// Names are UTF-16; on POSIX the bytes of a name that are not valid UTF-8 map
// to lone surrogates (see engine/utf.h), so each name converts back exactly.
//
// A symbolic link is followed to its end however many links lead on from it:
// past the system's limit on links in one lookup, one link at a time, up to
// kMostLinks. A link whose end cannot be examined (a permission refused on
// the way, more than kMostLinks links) is a file too, but LinkUnreadable says
// why, as a dangling link's never does. On Windows links are followed as far
// as the system follows them in one lookup, and there a circle of links is
// named too, the system giving it the same reason as a longer chain.
//
//   CDirSearch search;
//   if (search.OpenFrom(nullptr, u"/data/") == DirOpen::Opened) {
//       while (search.Next(name, isDirectory)) { ... }
//       search.KeepAsBase(base);                     // "/data/" stays open
//   }
//   search.OpenFrom(&base, u"src/");                 // "/data/src/", from it
//   search.OpenFrom(&base, u"src/deep/er/");         // one name at a time
//                                                    // if need be
class CDirSearch {
public:
    CDirSearch();
    ~CDirSearch();
    CDirSearch(const CDirSearch&) = delete;
    CDirSearch& operator=(const CDirSearch&) = delete;

    // The most symbolic links one lookup follows, in a chain or along a
    // path; the README and docs/zendrel-scan.1 name it.
    static constexpr int kMostLinks = 1000;

    // Opens a directory. With base open, path is the part of the
    // directory's path below the base's, e.g. "src/deep/", opened from it;
    // with base null or closed, path is opened as given. Either
    // ends in a separator or not. wholePath, the whole path, is what the
    // test fault hook is shown; empty, it is shown path. Anything but Opened
    // leaves nothing to list, and ErrorText() says why, e.g. "No such file
    // or directory".
    DirOpen OpenFrom(const CDirBase* base, const std::u16string& path,
                     std::u16string_view wholePath = {});
    bool Open(const std::u16string& path) { return OpenFrom(nullptr, path) == DirOpen::Opened; }
    const std::string& ErrorText() const;
    // The next entry; false at the end, and also when reading breaks off:
    // ErrorText() is then not empty and says why.
    bool Next(std::u16string& name, bool& isDirectory);
    // Whether the entry Next gave last is a symbolic link to a directory, and
    // if so target is the identity of the directory it leads to. Known from
    // the listing, at no extra cost: such a link is stat'ed anyway.
    //
    //   "a -> b/" gives true and b's identity; "b/", "f" and "x -> f" false.
    bool LinkTarget(DirIdentity& target) const;
    // Whether the entry Next gave last is a symbolic link whose end could
    // not be examined, and if so reason says why, e.g. "Permission denied".
    // False for a link that leads nowhere or to a file, and for any other
    // entry.
    bool LinkUnreadable(std::string& reason) const;
    // The identity of the open directory.
    DirIdentity Identity() const;
    void Close();
    // Ends the listing like Close, but hands the open directory to base
    // (which it closes first), for opening what lies below it. False, with
    // the listing closed and base closed, where the platform keeps no bases
    // or nothing is open.
    bool KeepAsBase(CDirBase& base);

    // Tests only: a fault to simulate. Called with the directory's path on
    // Open (entry == -1), before each entry (entry = 0, 1, ...) and as the
    // listing is kept as a base (entry == kKeepingAsBase); Fail
    // (or true) makes that Open fail with an I/O error or that Next report
    // the end of the listing or that KeepAsBase keep nothing, and a hook
    // that throws std::bad_alloc there plays memory running out; OutOfHandles
    // makes that Open find no descriptor free, as the process's limit would
    // (at an entry it counts as Fail); NoIdentity plays a file system
    // without file IDs: on Open the directory opens with node number 0, at
    // an entry a link there leads to a directory of node number 0 (elsewhere
    // it counts as None). A hook that sleeps delays that read as a slow
    // file system does. It runs on whichever thread lists the directory, on several at
    // once in a walk with workers, so it must be safe to call that way;
    // setting it is safe at any time, and a listing keeps the hook it was
    // opened with.
    //
    //   SetFaultHookForTesting([](const std::u16string& path, long entry) {
    //       return entry == -1 && path.ends_with(u"/full/") ? Fault::OutOfHandles : Fault::None;
    //   });
    enum class Fault { None, Fail, OutOfHandles, NoIdentity };
    static constexpr long kKeepingAsBase = -2;
    struct FaultAnswer {
        FaultAnswer(bool fail) : fault(fail ? Fault::Fail : Fault::None) {}
        FaultAnswer(Fault answer) : fault(answer) {}
        // Whether the read fails: NoIdentity lets it go on.
        explicit operator bool() const {
            return fault != Fault::None && fault != Fault::NoIdentity;
        }
        Fault fault;
    };
    using FaultHook = std::function<FaultAnswer(const std::u16string& path, long entry)>;
    static void SetFaultHookForTesting(FaultHook hook);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
