// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT

// How the Windows listing takes each kind of entry, on the attributes and
// tags that the system reports, including those that Wine never shows
// (dangling links, loops of links, cloud placeholders): which are
// directories, which lead elsewhere, and that only those open their target;
// which failures to open a target name the link; and which file IDs give no
// identity.
#include <gtest/gtest.h>
#include <optional>
#include <windows.h>

#include "engine/dir_entry_win32.h"
#include "engine/walk_guard.h"

namespace {

constexpr std::uint32_t kDir = FILE_ATTRIBUTE_DIRECTORY;
constexpr std::uint32_t kReparse = FILE_ATTRIBUTE_REPARSE_POINT;

TEST(DirEntryWin32Test, TakesEachEntryAsTheSystemListsIt) {
    struct Row {
        const char* label;
        std::uint32_t attributes;
        std::uint32_t tag;
        // What opening the target finds; none where it must not be opened.
        std::optional<LinkEnd> target;
        EntryKind expected;
    };
    const Row rows[] = {
        {"file", FILE_ATTRIBUTE_ARCHIVE, 0, std::nullopt, {false, false}},
        {"directory", kDir, 0, std::nullopt, {true, false}},
        {"hidden system directory",
         kDir | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
         0,
         std::nullopt,
         {true, false}},
        {"link to a file", kReparse, IO_REPARSE_TAG_SYMLINK, std::nullopt, {false, false}},
        {"link to a directory",
         kDir | kReparse,
         IO_REPARSE_TAG_SYMLINK,
         LinkEnd::Directory,
         {true, true}},
        {"junction", kDir | kReparse, IO_REPARSE_TAG_MOUNT_POINT, LinkEnd::Directory, {true, true}},
        // Dangling, or a target that cannot be examined: a file either way.
        {"dangling link",
         kDir | kReparse,
         IO_REPARSE_TAG_SYMLINK,
         LinkEnd::Nowhere,
         {false, false}},
        {"dangling junction",
         kDir | kReparse,
         IO_REPARSE_TAG_MOUNT_POINT,
         LinkEnd::Nowhere,
         {false, false}},
        {"link whose target cannot be examined",
         kDir | kReparse,
         IO_REPARSE_TAG_SYMLINK,
         LinkEnd::Unreadable,
         {false, false}},
        {"directory link that now leads to a file",
         kDir | kReparse,
         IO_REPARSE_TAG_SYMLINK,
         LinkEnd::File,
         {false, false}},
        {"Unix link as Wine shows it, untagged",
         kDir | kReparse,
         0,
         LinkEnd::Directory,
         {true, true}},
        {"cloud placeholder, no surrogate",
         kDir | kReparse,
         IO_REPARSE_TAG_CLOUD_6,
         std::nullopt,
         {true, false}},
        {"deduplicated file", kReparse, IO_REPARSE_TAG_DEDUP, std::nullopt, {false, false}},
    };
    for (const Row& row : rows) {
        int opens = 0;
        const EntryKind kind = ClassifyEntry(row.attributes, row.tag, [&] {
            ++opens;
            return row.target.value_or(LinkEnd::Nowhere);
        });
        EXPECT_EQ(kind, row.expected) << row.label;
        EXPECT_EQ(opens, row.target ? 1 : 0) << row.label;
    }
}

// Only what says nothing is there keeps a link silent; every other failure
// to open its target names it, so that no directory is left out unsaid.
TEST(DirEntryWin32Test, NamesALinkUnlessItsTargetIsNotThere) {
    struct Row {
        const char* label;
        DWORD error;
        LinkEnd expected;
    };
    const Row rows[] = {
        {"target gone", ERROR_FILE_NOT_FOUND, LinkEnd::Nowhere},
        {"a directory on the way gone", ERROR_PATH_NOT_FOUND, LinkEnd::Nowhere},
        {"drive gone", ERROR_INVALID_DRIVE, LinkEnd::Nowhere},
        {"the way leads through a file", ERROR_DIRECTORY, LinkEnd::Nowhere},
        {"permission refused", ERROR_ACCESS_DENIED, LinkEnd::Unreadable},
        {"circle, or more links than one lookup follows", ERROR_CANT_RESOLVE_FILENAME,
         LinkEnd::Unreadable},
        {"too many links", ERROR_TOO_MANY_LINKS, LinkEnd::Unreadable},
        {"no medium in the drive", ERROR_NOT_READY, LinkEnd::Unreadable},
        {"share out of reach", ERROR_BAD_NETPATH, LinkEnd::Unreadable},
        {"name the system refuses", ERROR_INVALID_NAME, LinkEnd::Unreadable},
        {"no handle left", ERROR_TOO_MANY_OPEN_FILES, LinkEnd::Unreadable},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(LinkEndOfError(row.error), row.expected) << row.label;
    }
}

// A file ID that tells nothing gives no identity, so that directories given
// the same such ID are not taken for one another: each is entered by its
// own name, also below another, as a bind mount of a directory above is not.
TEST(DirEntryWin32Test, AFileIdThatTellsNothingGivesNoIdentity) {
    struct Row {
        const char* label;
        std::uint64_t fileId;
        bool known;
    };
    const Row rows[] = {
        {"no file IDs kept", 0, false},
        {"no unique ID of 64 bits (ReFS)", 0xFFFFFFFFFFFFFFFF, false},
        {"an NTFS file reference", 0x0005000000000123, true},
        {"all ones but the last bit", 0xFFFFFFFFFFFFFFFE, true},
    };
    constexpr std::uint64_t kVolume = 0x1234ABCD;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const DirIdentity identity{kVolume, NodeOfFileId(row.fileId)};
        EXPECT_EQ(CWalkGuard::Known(identity), row.known);
        // start/a/b, a and b listed with the same file ID.
        CWalkGuard guard;
        ASSERT_TRUE(guard.Enter({kVolume, 5}, false));
        EXPECT_TRUE(guard.Enter(identity, false));
        EXPECT_EQ(guard.Enter(identity, false), !row.known);
    }
}

} // namespace
