// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The platform's directory listing, behind one small facade.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What tells two directories apart however they were reached: on POSIX the
// device and inode numbers; on Windows a hash of the full path as the system
// resolves it, a link's taken from the final path of its target (there, a
// directory has another name only through a junction or a directory link).
struct DirIdentity {
    std::uint64_t device = 0;
    std::uint64_t node = 0;
    friend bool operator==(const DirIdentity&, const DirIdentity&) = default;
};

// Lists one directory at a time. Open it, call Next until it returns false,
// then Close (or Open the next one; the same object can be reused, which keeps
// its buffers). "." and ".." are never yielded.
//
// An entry is a directory when it is one, or when it is a symbolic link that
// leads to one; a dangling link, or a link to a file, is a file. The type
// comes from the listing itself and costs a stat only for links and for file
// systems that do not report types.
//
// Names are UTF-16; on POSIX the bytes of a name that are not valid UTF-8 map
// to lone surrogates (see engine/utf.h), so each name converts back exactly.
class CDirSearch {
public:
    CDirSearch();
    ~CDirSearch();
    CDirSearch(const CDirSearch&) = delete;
    CDirSearch& operator=(const CDirSearch&) = delete;

    // False, with nothing to list, when path does not exist, is not a
    // directory, cannot be read, or is longer than the platform allows;
    // ErrorText() then says why, e.g. "No such file or directory".
    bool Open(const std::u16string& path);
    const std::string& ErrorText() const;
    // The next entry; false at the end, and also when reading breaks off.
    bool Next(std::u16string& name, bool& isDirectory);
    // Whether the entry Next gave last is a symbolic link to a directory, and
    // if so target is the identity of the directory it leads to. Known from
    // the listing, at no extra cost: such a link is stat'ed anyway.
    //
    //   "a -> b/" gives true and b's identity; "b/", "f" and "x -> f" false.
    bool LinkTarget(DirIdentity& target) const;
    // The identity of the open directory.
    DirIdentity Identity() const;
    void Close();

    // Ends the listing like Close, but keeps the directory as a base from
    // which its subdirectories open by name instead of by their whole path,
    // until the matching Ascend. Calls nest, one per level of a walk; only
    // the outermost few levels keep a descriptor, so a deep tree never runs
    // out of them. The results are those of opening by whole paths.
    //
    //   Open("a/"); ...Next...; Descend();
    //       Open("a/b/");   // opened from a's descriptor as "b/"
    //   Ascend();
    void Descend();
    void Ascend();

    // Tests only: a fault to simulate. Called with the directory's path on
    // Open (entry == -1) and before each entry (entry = 0, 1, ...); returning
    // true makes that Open fail or that Next report the end of the listing.
    // It runs on whichever thread lists the directory, on several at once in
    // a walk with workers, so it must be safe to call that way; setting it
    // is safe at any time, and a listing keeps the hook it was opened with.
    using FaultHook = std::function<bool(const std::u16string& path, long entry)>;
    static void SetFaultHookForTesting(FaultHook hook);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
