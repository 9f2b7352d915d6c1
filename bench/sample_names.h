// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Deterministic, realistic file and directory names for the benchmarks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

// Draws names in the mix of a C++ source tree: about a quarter *.cpp, a fifth
// *.h, object files, text, build scripts and a few names without an extension
// ("Makefile"), in snake_case or PascalCase, one word in a hundred outside
// ASCII ("Übersicht.txt"). The same seed gives the same names on every machine:
// only the engine of std::mt19937 is used, never a standard distribution.
//
//   CNameSource names(1);
//   names.FileName();   // e.g. "scan_buffer.cpp", "TreeView.h", "README"
//
// Names can repeat; a caller that needs them unique retries.
class CNameSource {
public:
    explicit CNameSource(std::uint32_t seed) : m_rng(seed) {}

    // A number in [0, n).
    std::size_t Below(std::size_t n) { return m_rng() % n; }

    std::string FileName() {
        static constexpr std::array<std::string_view, 12> kWholeNames = {
            "Makefile", "README",    "LICENSE", "CMakeLists.txt", "Doxyfile", "TODO",
            "entries",  "ChangeLog", "format",  "configure",      "AUTHORS",  "INSTALL"};
        if (Below(40) == 0) {
            return std::string(kWholeNames[Below(kWholeNames.size())]);
        }
        std::string name = BaseName();
        name += '.';
        name += Extension();
        return name;
    }

    // A directory name other than ".svn" and "obj", which callers add on
    // purpose where they want them.
    std::string DirName() {
        static constexpr std::array<std::string_view, 24> kDirNames = {
            "src",     "include", "lib",     "docs",   "tests",    "tools",
            "common",  "core",    "ui",      "net",    "platform", "third_party",
            "res",     "scripts", "util",    "engine", "parser",   "render",
            "Release", "Debug",   "samples", "data",   "images",   "legacy"};
        if (Below(3) == 0) {
            return std::string(kDirNames[Below(kDirNames.size())]);
        }
        return BaseName();
    }

private:
    std::string_view Word() {
        static constexpr std::array<std::string_view, 37> kWords = {
            "main",   "util",   "scan",   "parse",  "file",   "dialog", "view",  "doc",
            "list",   "tree",   "net",    "io",     "string", "memory", "test",  "config",
            "window", "render", "cache",  "thread", "socket", "image",  "font",  "path",
            "match",  "buffer", "stream", "table",  "query",  "event",  "timer", "log",
            "widget", "frame",  "shader", "codec",  "x"};
        // One word in a hundred is not ASCII, so that a few paths in a deep
        // tree are, not most of them.
        static constexpr std::array<std::string_view, 3> kForeignWords = {"résumé", "Übersicht",
                                                                          "データ"};
        if (Below(100) == 0) {
            return kForeignWords[Below(kForeignWords.size())];
        }
        return kWords[Below(kWords.size())];
    }

    std::string BaseName() {
        std::string first(Word());
        std::string second(Word());
        if (Below(2) == 0) {
            return first + '_' + second;
        }
        // PascalCase only touches ASCII initials; the others stay as they are.
        for (std::string* word : {&first, &second}) {
            if ((*word)[0] >= 'a' && (*word)[0] <= 'z') {
                (*word)[0] = static_cast<char>((*word)[0] - 'a' + 'A');
            }
        }
        return first + second;
    }

    std::string_view Extension() {
        struct WeightedExtension {
            std::string_view ext;
            unsigned weight;
        };
        // Weights in percent.
        static constexpr std::array<WeightedExtension, 16> kExtensions = {{{"cpp", 26},
                                                                           {"h", 21},
                                                                           {"obj", 10},
                                                                           {"txt", 8},
                                                                           {"c", 5},
                                                                           {"hpp", 4},
                                                                           {"md", 3},
                                                                           {"py", 3},
                                                                           {"json", 3},
                                                                           {"xml", 3},
                                                                           {"png", 3},
                                                                           {"cmake", 3},
                                                                           {"rc", 2},
                                                                           {"pdb", 2},
                                                                           {"cpp.bak", 2},
                                                                           {"H", 2}}};
        std::size_t draw = Below(100);
        for (const WeightedExtension& entry : kExtensions) {
            if (draw < entry.weight) {
                return entry.ext;
            }
            draw -= entry.weight;
        }
        return kExtensions[0].ext;
    }

    std::mt19937 m_rng;
};
