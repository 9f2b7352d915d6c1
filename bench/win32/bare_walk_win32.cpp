// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT

// bare_walk_win32: the floor for the Windows scan benchmark, a walk that keeps nothing.
//
//   bare_walk_win32.exe find DIR     FindFirstFileExW on DIR\* (basic info, large fetch)
//   bare_walk_win32.exe idboth DIR   GetFileInformationByHandleEx(FileIdBothDirectoryInfo)
//                                    on each directory's own handle
//
// Either prints the number of non-directory entries below DIR. Names are
// neither converted, sorted nor printed; entries with the reparse-point
// attribute are counted and never entered. "find" builds each path as the
// plain Win32 form, so it is cut off at MAX_PATH; the generated trees are far
// shorter. "idboth" opens each directory through its \\?\ form (DIR must be
// absolute), as zendrel-scan.exe does.
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr DWORD kBufferSize = 64 * 1024;

bool IsDotOrDotDot(const wchar_t* name, std::size_t length) {
    return name[0] == L'.' && (length == 1 || (length == 2 && name[1] == L'.'));
}

class CBareWalker {
public:
    unsigned long long Files() const { return m_nFiles; }

    void WalkFind(std::wstring& path) {
        const std::size_t length = path.size();
        path.append(L"\\*");
        WIN32_FIND_DATAW data;
        HANDLE find = ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        path.resize(length);
        if (find == INVALID_HANDLE_VALUE) {
            return;
        }
        do {
            const std::size_t nameLength = std::wcslen(data.cFileName);
            if (IsDotOrDotDot(data.cFileName, nameLength)) {
                continue;
            }
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
                (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                ++m_nFiles;
                continue;
            }
            path.push_back(L'\\');
            path.append(data.cFileName, nameLength);
            WalkFind(path);
            path.resize(length);
        } while (::FindNextFileW(find, &data) != FALSE);
        ::FindClose(find);
    }

    void WalkIdBoth(std::wstring& path, std::size_t depth) {
        HANDLE dir = ::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (dir == INVALID_HANDLE_VALUE) {
            return;
        }
        if (m_arrBuffers.size() <= depth) {
            m_arrBuffers.push_back(std::make_unique<unsigned long long[]>(kBufferSize / 8));
        }
        auto* buffer = reinterpret_cast<unsigned char*>(m_arrBuffers[depth].get());
        const std::size_t length = path.size();
        std::vector<std::wstring> names;
        while (::GetFileInformationByHandleEx(dir, FileIdBothDirectoryInfo, buffer, kBufferSize) !=
               FALSE) {
            for (DWORD offset = 0;;) {
                const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + offset);
                const std::size_t nameLength = entry->FileNameLength / sizeof(wchar_t);
                if (!IsDotOrDotDot(entry->FileName, nameLength)) {
                    if ((entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
                        (entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                        ++m_nFiles;
                    } else {
                        names.emplace_back(entry->FileName, nameLength);
                    }
                }
                if (entry->NextEntryOffset == 0) {
                    break;
                }
                offset += entry->NextEntryOffset;
            }
        }
        ::CloseHandle(dir);
        // Closed before the subdirectories are visited, as the scanner's walk
        // does.
        for (const std::wstring& name : names) {
            path.push_back(L'\\');
            path.append(name);
            WalkIdBoth(path, depth + 1);
            path.resize(length);
        }
    }

private:
    unsigned long long m_nFiles = 0;
    std::vector<std::unique_ptr<unsigned long long[]>> m_arrBuffers;
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    const bool find = argc == 3 && std::wcscmp(argv[1], L"find") == 0;
    const bool idboth = argc == 3 && std::wcscmp(argv[1], L"idboth") == 0;
    if (!find && !idboth) {
        std::fprintf(stderr, "usage: bare_walk_win32 find|idboth DIR\n");
        return 2;
    }
    std::wstring path = argv[2];
    while (path.size() > 3 && path.back() == L'\\') {
        path.pop_back();
    }
    CBareWalker walker;
    if (find) {
        walker.WalkFind(path);
    } else {
        path.insert(0, L"\\\\?\\");
        walker.WalkIdBoth(path, 0);
    }
    std::printf("%llu\n", walker.Files());
    return 0;
}
