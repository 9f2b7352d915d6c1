// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT

// How the Windows listing (engine/dir_search_win32.cpp) takes one entry of a
// directory: a file, a directory, or a link that leads to a directory, which
// links whose target fails to open it names as unreadable; and which file IDs
// identify a directory and which tell the walk nothing. Kept apart from the
// system calls, so that the cases a test cannot make on the file system at
// hand (a dangling link, a loop of links, a placeholder of a cloud file, two
// directories of one 64-bit ID) are tested on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/dir_search.h"

// The system's documented values, so that this header needs no system header.
inline constexpr std::uint32_t kAttributeDirectory = 0x10;     // FILE_ATTRIBUTE_DIRECTORY
inline constexpr std::uint32_t kAttributeReparse = 0x400;      // FILE_ATTRIBUTE_REPARSE_POINT
inline constexpr std::uint32_t kTagNameSurrogate = 0x20000000; // IsReparseTagNameSurrogate

inline constexpr std::uint32_t kErrorFileNotFound = 2;  // ERROR_FILE_NOT_FOUND
inline constexpr std::uint32_t kErrorPathNotFound = 3;  // ERROR_PATH_NOT_FOUND
inline constexpr std::uint32_t kErrorInvalidDrive = 15; // ERROR_INVALID_DRIVE
inline constexpr std::uint32_t kErrorDirectory = 267;   // ERROR_DIRECTORY

// What opening a link's target, following the link, found.
enum class LinkEnd {
    Directory,  // a directory: the link is entered like one
    File,       // a file, or anything else that is no directory
    Nowhere,    // nothing: the link dangles
    Unreadable, // something that cannot be examined: the walk names the link
};

// What a failed open of a link's target says, from the system's error: that
// nothing is there (the file, a name on the way, or the drive is not found, or
// the way leads through a file), or that the target cannot be examined, for
// any other reason. So a permission refused, a device not ready, a share out
// of reach, and a name the system cannot resolve (a circle of links, or more
// in a row than one lookup follows) make the link named, not silent.
//
//   LinkEndOfError(ERROR_PATH_NOT_FOUND) == LinkEnd::Nowhere
//   LinkEndOfError(ERROR_ACCESS_DENIED) == LinkEnd::Unreadable
constexpr LinkEnd LinkEndOfError(std::uint32_t error) {
    switch (error) {
    case kErrorFileNotFound:
    case kErrorPathNotFound:
    case kErrorInvalidDrive:
    case kErrorDirectory:
        return LinkEnd::Nowhere;
    default:
        return LinkEnd::Unreadable;
    }
}

struct EntryKind {
    bool isDirectory = false;
    // A link or junction to a directory, whose target the walk knows by
    // opening it; a plain directory is known from the listing alone.
    bool isLink = false;
    friend bool operator==(const EntryKind&, const EntryKind&) = default;
};

// The entry from its attributes and reparse tag as the listing gives them
// (FileIdBothDirectoryInfo carries the tag in EaSize when the reparse-point
// attribute is set). openTarget, a callable returning LinkEnd, is asked only
// for an entry that leads elsewhere, so a plain directory costs no open.
//
// - Without the directory attribute it is a file, a link to anything included:
//   the system lists a link to a directory with that attribute.
// - A directory that is a reparse point leads elsewhere when its tag is a
//   name surrogate (symbolic links, junctions, volumes mounted in a folder)
//   or when it has no tag at all, which the system never gives and which is
//   how Wine shows a symbolic link of the Unix side. Other reparse points (a
//   placeholder of a cloud file, say) hold the directory itself.
// - One that leads elsewhere is a directory if its target is one; otherwise
//   it is listed as a file, as a dangling link is on Linux. openTarget keeps
//   the reason of an Unreadable end for the walk to name.
//
//   ClassifyEntry(FILE_ATTRIBUTE_DIRECTORY, 0, ...)          {true, false}, target not asked
//   ClassifyEntry(DIRECTORY | REPARSE_POINT, SYMLINK, ->Nowhere)  {false, false}
template <class OpenTarget>
EntryKind ClassifyEntry(std::uint32_t attributes, std::uint32_t reparseTag,
                        OpenTarget&& openTarget) {
    if ((attributes & kAttributeDirectory) == 0) {
        return {false, false};
    }
    const bool leadsElsewhere = (attributes & kAttributeReparse) != 0 &&
                                (reparseTag == 0 || (reparseTag & kTagNameSurrogate) != 0);
    if (!leadsElsewhere) {
        return {true, false};
    }
    const bool toDirectory = openTarget() == LinkEnd::Directory;
    return {toDirectory, toDirectory};
}

// The node number of a directory's identity from the file ID that the system
// reports (FileIdBothDirectoryInfo's FileId, GetFileInformationByHandle's
// file index), or 0 where that ID tells nothing, which the walk takes as no
// identity (CWalkGuard::Known): 0 itself, from a file system that keeps no
// file IDs, and all ones, from one that cannot give this file a unique ID of
// 64 bits (ReFS, whose own IDs are 128 bits wide). Taken as they are, all
// the directories given all ones would be one directory to the walk, and it
// would enter none of them below another.
//
//   NodeOfFileId(0x0005000000000123) == 0x0005000000000123
//   NodeOfFileId(0xFFFFFFFFFFFFFFFF) == 0
constexpr std::uint64_t NodeOfFileId(std::uint64_t fileId) {
    return fileId == ~std::uint64_t{0} ? 0 : fileId;
}

// Whether a volume's file system, by the name GetVolumeInformation gives it,
// may give two files one 64-bit ID, so that its directories are told apart by
// their 128-bit IDs: ReFS (whose own IDs are 128 bits wide). Elsewhere the
// 64-bit ID is unique, and comes with the listing at no cost; the 128-bit
// one would be a query more for every directory, a round trip on a share.
//
//   FileIdsMayRepeat(L"ReFS") == true
//   FileIdsMayRepeat(L"NTFS") == false
constexpr bool FileIdsMayRepeat(std::wstring_view fileSystem) {
    constexpr std::wstring_view kRepeating = L"refs";
    if (fileSystem.size() != kRepeating.size()) {
        return false;
    }
    for (std::size_t i = 0; i < fileSystem.size(); ++i) {
        const wchar_t ch = fileSystem[i];
        if ((ch >= L'A' && ch <= L'Z' ? ch - L'A' + L'a' : ch) != kRepeating[i]) {
            return false;
        }
    }
    return true;
}

// What FileIdInfo (FILE_ID_INFO) reports of a file: its volume's serial
// number, 64 bits wide, and its 128-bit file ID in two halves, the bytes of
// the low one first.
struct WideFileId {
    std::uint64_t volume = 0;
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    // Whether the file system keeps 128-bit IDs: one that does not reports 0.
    constexpr bool Kept() const { return low != 0 || high != 0; }
};

// A directory's identity from what the system reports of it: wide, the
// answer of FileIdInfo, null where the system gave none or was not asked (it
// has none before Windows 8, some file systems refuse it, and it is asked only
// where FileIdsMayRepeat); narrow(DirIdentity&), the
// identity by the 64-bit file ID (volume serial number, NodeOfFileId), asked
// only where wide tells nothing, and false where that fails. The 128-bit ID is
// the one that is unique on every file system: the 64-bit one is not on ReFS,
// and there two directories that share it would be one to the walk, the one
// below the other never entered. So:
// - no answer, or a 128-bit ID of 0 (a file system without such IDs): narrow;
// - all ones (no unique 128-bit ID for this file): no identity, node number 0;
// - any other: that ID, with the volume's 64-bit serial number.
// Every directory of one volume takes the same branch, so identities that are
// compared are of one kind.
//
//   IdentityOfFileIds(&{0x5A, 0x2437, 0x1F}, id, narrow)   id == {0x5A, 0x2437, 0x1F}
//   IdentityOfFileIds(nullptr, id, narrow)                 narrow(id)
template <class Narrow>
bool IdentityOfFileIds(const WideFileId* wide, DirIdentity& identity, Narrow&& narrow) {
    if (wide == nullptr || !wide->Kept()) {
        return narrow(identity);
    }
    constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
    if (wide->low == kAllOnes && wide->high == kAllOnes) {
        identity = {wide->volume};
    } else {
        identity = {wide->volume, wide->low, wide->high};
    }
    return true;
}
