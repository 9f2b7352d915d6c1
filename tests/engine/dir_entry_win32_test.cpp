// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT

// How the Windows listing takes each kind of entry, on the attributes and
// tags that the system reports, including those that Wine never shows
// (dangling links, loops of links, cloud placeholders): which are
// directories, which lead elsewhere, and that only those open their target;
// which failures to open a target name the link; and which file IDs give no
// identity; and that directories are told apart by their 128-bit file IDs
// where the system gives them.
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

// Two directories, b below a, as the system reports them: where it gives
// 128-bit file IDs they decide, so that two directories of one 64-bit ID
// (ReFS) are both entered and a bind mount of a is still not; where it gives
// none, or 0, the 64-bit IDs do, and all ones leaves b without identity.
TEST(DirEntryWin32Test, DirectoriesAreToldApartByTheir128BitIds) {
    constexpr std::uint64_t kVolume = 0x1234ABCD;
    constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
    struct Reported {
        std::optional<WideFileId> wide; // none: FileIdInfo is not answered
        std::uint64_t fileId;           // the 64-bit one
    };
    struct Row {
        const char* label;
        Reported a, b;
        bool bEntered;
    };
    const Row rows[] = {
        {"one 64-bit ID, two 128-bit IDs (ReFS)",
         {WideFileId{kVolume, 0x2437, 0x1F}, 0x2437},
         {WideFileId{kVolume, 0x2437, 0x20}, 0x2437},
         true},
        {"one 128-bit ID: a bound onto itself",
         {WideFileId{kVolume, 0x2437, 0x1F}, 0x2437},
         {WideFileId{kVolume, 0x2437, 0x1F}, 0x2437},
         false},
        {"one 128-bit ID whose low half is 0",
         {WideFileId{kVolume, 0, 0x1F}, 0x2437},
         {WideFileId{kVolume, 0, 0x1F}, 0x2437},
         false},
        {"no FileIdInfo (Windows 7), two 64-bit IDs",
         {std::nullopt, 0x2437},
         {std::nullopt, 0x2438},
         true},
        {"no FileIdInfo, one 64-bit ID", {std::nullopt, 0x2437}, {std::nullopt, 0x2437}, false},
        {"no 128-bit IDs kept (0), two 64-bit IDs",
         {WideFileId{kVolume, 0, 0}, 0x2437},
         {WideFileId{kVolume, 0, 0}, 0x2438},
         true},
        {"no unique 128-bit ID (all ones), one 64-bit ID",
         {WideFileId{kVolume, kAllOnes, kAllOnes}, 0x2437},
         {WideFileId{kVolume, kAllOnes, kAllOnes}, 0x2437},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const auto identityOf = [](const Reported& reported) {
            int narrowAsked = 0;
            DirIdentity identity;
            EXPECT_TRUE(IdentityOfFileIds(reported.wide ? &*reported.wide : nullptr, identity,
                                          [&](DirIdentity& narrow) {
                                              ++narrowAsked;
                                              narrow = {kVolume, NodeOfFileId(reported.fileId)};
                                              return true;
                                          }));
            EXPECT_EQ(narrowAsked, reported.wide && reported.wide->Kept() ? 0 : 1)
                << "the 64-bit ID is asked only where the 128-bit one tells nothing";
            return identity;
        };
        const DirIdentity a = identityOf(row.a);
        const DirIdentity b = identityOf(row.b);
        CWalkGuard guard;
        ASSERT_TRUE(guard.Enter({kVolume, 5}, false));
        ASSERT_TRUE(guard.Enter(a, false));
        EXPECT_EQ(guard.Enter(b, false), row.bEntered);
    }
}

// The 128-bit IDs are asked only on a file system whose 64-bit IDs may repeat,
// by the name the system gives it: elsewhere each directory would pay a query
// more (a round trip on a share) for an ID no better than the listing's.
TEST(DirEntryWin32Test, OnlyAFileSystemWhose64BitIdsRepeatIsAskedForWideOnes) {
    struct Row {
        const wchar_t* fileSystem;
        bool bAsked;
    };
    const Row rows[] = {
        {L"ReFS", true},   {L"REFS", true},   {L"NTFS", false}, {L"FAT32", false},
        {L"exFAT", false}, {L"ReFS2", false}, {L"", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FileIdsMayRepeat(row.fileSystem), row.bAsked) << row.fileSystem;
    }
}

// The set of directories entered tells 128-bit IDs apart by their high halves
// too: a link to a directory that shares only its 64-bit ID with one entered
// is entered, a link to that one is not.
TEST(DirEntryWin32Test, ALinkIsToldFromADirectoryOfThe64BitIdItShares) {
    const WideFileId reportedEntered{7, 0x2437, 0x1F};
    const WideFileId reportedTwin{7, 0x2437, 0x20};
    const auto noNarrow = [](DirIdentity&) { return false; };
    DirIdentity entered;
    DirIdentity twin;
    ASSERT_TRUE(IdentityOfFileIds(&reportedEntered, entered, noNarrow));
    ASSERT_TRUE(IdentityOfFileIds(&reportedTwin, twin, noNarrow));
    CWalkGuard guard;
    ASSERT_TRUE(guard.Enter({7, 5}, false));
    ASSERT_TRUE(guard.Enter(entered, false));
    guard.Leave();
    EXPECT_FALSE(guard.MayEnterLink(entered));
    EXPECT_TRUE(guard.MayEnterLink(twin));
    EXPECT_TRUE(guard.Enter(twin, true));
}

} // namespace
