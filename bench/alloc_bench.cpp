// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Google Benchmark of the stores the program keeps its texts and directories
// in against the candidates that would replace them: StringList's blocks
// against std::pmr::monotonic_buffer_resource, CListRows (which keeps its
// rows in that resource) against the hand-made blocks it replaced, and the
// walk guard's identity set against std::unordered_set.
//
// Each row times the whole life of one store as a walk uses it, freeing
// included, on the same texts drawn once before any timing:
//   - results: 1,000,000 full paths of the synthetic tree's mix (about 100
//     units each) appended to one list, as a walk's result list grows;
//   - directory: 100,000 rounds of 10 bare names into one list emptied after
//     each round, as a walk's per-directory list is reused;
//   - rows: 1,000,000 such paths appended to CListRows, as the dialog's list
//     keeps them;
//   - guard: 100,000 directories entered and left in a tree's order (the
//     walk without links), then the same with one link looked up and
//     entered for every ten directories.
// items/s counts texts (or directories); the standard library's rows carry
// "pmr" or "unordered_set" in their names, the replaced blocks "hand-made".
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/framework/list_rows.h"
#include "bench/sample_names.h"
#include "engine/string_list.h"
#include "engine/utf.h"
#include "engine/walk_guard.h"

namespace {

constexpr std::size_t kPaths = 1000000;
constexpr std::size_t kRounds = 100000;
constexpr std::size_t kNamesPerRound = 10;
constexpr std::size_t kDirectories = 100000;

void CountItems(benchmark::State& state, std::size_t perIteration) {
    state.SetItemsProcessed(state.iterations() *
                            static_cast<benchmark::IterationCount>(perIteration));
}

// Paths of five directory levels and a file name, below a root of the
// length of the benchmark tree's.
const std::vector<std::u16string>& Paths() {
    static const std::vector<std::u16string> paths = [] {
        CNameSource names(11);
        std::vector<std::u16string> drawn;
        drawn.reserve(kPaths);
        const std::string root = "/work/tmp-bench/tree-1000000-100000";
        while (drawn.size() < kPaths) {
            std::string path = root;
            for (std::size_t level = names.Below(3) + 3; level > 0; --level) {
                path += '/';
                path += names.DirName();
            }
            path += '/';
            path += names.FileName();
            drawn.push_back(Utf16FromFsBytes(path));
        }
        return drawn;
    }();
    return paths;
}

const std::vector<std::u16string>& Names() {
    static const std::vector<std::u16string> names = [] {
        CNameSource source(12);
        std::vector<std::u16string> drawn;
        for (std::size_t i = 0; i < kRounds * kNamesPerRound; ++i) {
            drawn.push_back(Utf16FromFsBytes(source.FileName()));
        }
        return drawn;
    }();
    return names;
}

// StringList's storage over a monotonic resource: the candidate that would
// replace its blocks. Clear is the resource's release, and with a first
// buffer given, the resource starts again in that buffer.
class CPmrTextList {
public:
    CPmrTextList() = default;
    explicit CPmrTextList(std::size_t firstBytes)
        : m_pFirst(std::make_unique<std::byte[]>(firstBytes)),
          m_resource(m_pFirst.get(), firstBytes) {}

    void Append(std::u16string_view text) {
        auto* start = static_cast<char16_t*>(
            m_resource.allocate((text.size() + 1) * sizeof(char16_t), alignof(char16_t)));
        std::memcpy(start, text.data(), text.size() * sizeof(char16_t));
        start[text.size()] = u'\0';
        m_arrEntries.emplace_back(start, text.size());
    }
    void Clear() {
        m_arrEntries.clear();
        m_resource.release();
    }
    std::size_t Count() const { return m_arrEntries.size(); }

private:
    std::unique_ptr<std::byte[]> m_pFirst;
    std::pmr::monotonic_buffer_resource m_resource;
    std::vector<std::u16string_view> m_arrEntries;
};

template <typename List> void ResultsOf(benchmark::State& state) {
    const auto& paths = Paths();
    for (auto _ : state) {
        List list;
        for (const std::u16string& path : paths) {
            list.Append(path);
        }
        benchmark::DoNotOptimize(list.Count());
    }
    CountItems(state, paths.size());
}

template <typename List> void DirectoryRounds(benchmark::State& state, List& list) {
    const auto& names = Names();
    for (auto _ : state) {
        for (std::size_t round = 0; round < kRounds; ++round) {
            list.Clear();
            for (std::size_t i = 0; i < kNamesPerRound; ++i) {
                list.Append(names[round * kNamesPerRound + i]);
            }
            benchmark::DoNotOptimize(list.Count());
        }
    }
    CountItems(state, names.size());
}

void DirectoryStringList(benchmark::State& state) {
    StringList list;
    DirectoryRounds(state, list);
}

void DirectoryPmr(benchmark::State& state) {
    CPmrTextList list;
    DirectoryRounds(state, list);
}

void DirectoryPmrFirstBuffer(benchmark::State& state) {
    CPmrTextList list(4096);
    DirectoryRounds(state, list);
}

// The store CListRows had before its resource: UTF-8 in blocks of 1 MiB
// each (the rare text with a lone surrogate as UTF-16), each row a pointer,
// a size and a flag.
class CHandMadeRows {
public:
    void AppendRow(std::u16string_view text) { m_arrRows.push_back(Store(text)); }
    int RowCount() const { return static_cast<int>(m_arrRows.size()); }

private:
    struct Row {
        const char* pData;
        std::uint32_t nBytes;
        bool bUtf16;
    };

    char* Reserve(std::size_t nBytes, std::size_t nAlign) {
        constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
        const std::size_t misalign = reinterpret_cast<std::uintptr_t>(m_pFree) % nAlign;
        const std::size_t pad = misalign == 0 ? 0 : nAlign - misalign;
        if (m_pFree == nullptr || m_nFree < nBytes + pad) {
            const std::size_t size = std::max(kBlockBytes, nBytes);
            m_arrBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
            m_pFree = m_arrBlocks.back().get();
            m_nFree = size;
        } else {
            m_pFree += pad;
            m_nFree -= pad;
        }
        char* p = m_pFree;
        m_pFree += nBytes;
        m_nFree -= nBytes;
        return p;
    }
    Row Store(std::u16string_view text) {
        if (HasLoneSurrogate(text)) {
            const std::size_t bytes = text.size() * sizeof(char16_t);
            char* p = Reserve(bytes, alignof(char16_t));
            std::memcpy(p, text.data(), bytes);
            return {p, static_cast<std::uint32_t>(bytes), true};
        }
        m_strScratch.clear();
        AppendFsBytes(m_strScratch, text);
        char* p = Reserve(m_strScratch.size(), 1);
        std::memcpy(p, m_strScratch.data(), m_strScratch.size());
        return {p, static_cast<std::uint32_t>(m_strScratch.size()), false};
    }

    std::vector<Row> m_arrRows;
    std::vector<std::unique_ptr<char[]>> m_arrBlocks;
    char* m_pFree = nullptr;
    std::size_t m_nFree = 0;
    std::string m_strScratch;
};

template <typename Rows> void RowsOf(benchmark::State& state) {
    const auto& paths = Paths();
    for (auto _ : state) {
        Rows rows;
        for (const std::u16string& path : paths) {
            rows.AppendRow(path);
        }
        benchmark::DoNotOptimize(rows.RowCount());
    }
    CountItems(state, paths.size());
}

// CWalkGuard's rule with std::unordered_set as the set of entered
// directories: the candidate that would replace CIdentitySet.
class CUnorderedGuard {
public:
    bool MayEnterLink(const DirIdentity& target) { return !m_setEntered.contains(target); }
    bool Enter(const DirIdentity& identity, bool throughLink) {
        if (throughLink) {
            if (!m_setEntered.insert(identity).second) {
                return false;
            }
        } else {
            if (std::find(m_arrPath.begin(), m_arrPath.end(), identity) != m_arrPath.end()) {
                return false;
            }
            m_setEntered.insert(identity);
        }
        m_arrPath.push_back(identity);
        return true;
    }
    void Leave() { m_arrPath.pop_back(); }

private:
    struct Hash {
        std::size_t operator()(const DirIdentity& identity) const {
            std::uint64_t x = identity.node ^ (identity.device * 0x9E3779B97F4A7C15ULL);
            x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
            x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
            return static_cast<std::size_t>(x ^ (x >> 31));
        }
    };
    std::unordered_set<DirIdentity, Hash> m_setEntered;
    std::vector<DirIdentity> m_arrPath;
};

// Enters and leaves kDirectories directories of ten children each in
// pre-order, with consecutive inode numbers as a file system hands them
// out; with links, every tenth directory also meets a link to a directory
// entered earlier (not entered again) or to one not seen yet (entered).
template <typename Guard> void GuardWalk(benchmark::State& state, bool links) {
    for (auto _ : state) {
        Guard guard;
        std::uint64_t next = 2;
        std::size_t entered = 0;
        const auto visit = [&](auto&& self, std::size_t depth) -> void {
            for (int child = 0; child < 10 && entered < kDirectories; ++child) {
                const DirIdentity identity{64769, next++};
                if (!guard.Enter(identity, false)) {
                    continue;
                }
                ++entered;
                if (links && entered % 10 == 0) {
                    const DirIdentity target{64769, entered % 20 == 0 ? identity.node / 2
                                                                      : 1000000000 + entered};
                    if (guard.MayEnterLink(target) && guard.Enter(target, true)) {
                        guard.Leave();
                    }
                }
                if (depth < 5) {
                    self(self, depth + 1);
                }
                guard.Leave();
            }
        };
        while (entered < kDirectories) {
            visit(visit, 0);
        }
        benchmark::DoNotOptimize(entered);
    }
    CountItems(state, kDirectories);
}

template <typename Guard> void GuardNoLinks(benchmark::State& state) {
    GuardWalk<Guard>(state, false);
}

template <typename Guard> void GuardLinks(benchmark::State& state) {
    GuardWalk<Guard>(state, true);
}

} // namespace

BENCHMARK(ResultsOf<StringList>)->Name("results / StringList")->Unit(benchmark::kMillisecond);
BENCHMARK(ResultsOf<CPmrTextList>)->Name("results / pmr")->Unit(benchmark::kMillisecond);
BENCHMARK(DirectoryStringList)->Name("directory / StringList")->Unit(benchmark::kMillisecond);
BENCHMARK(DirectoryPmr)->Name("directory / pmr")->Unit(benchmark::kMillisecond);
BENCHMARK(DirectoryPmrFirstBuffer)
    ->Name("directory / pmr, 4 KiB first buffer")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RowsOf<CListRows>)->Name("rows / CListRows")->Unit(benchmark::kMillisecond);
BENCHMARK(RowsOf<CHandMadeRows>)
    ->Name("rows / hand-made 1 MiB blocks")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GuardNoLinks<CWalkGuard>)
    ->Name("guard, no links / CIdentitySet")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GuardNoLinks<CUnorderedGuard>)
    ->Name("guard, no links / unordered_set")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GuardLinks<CWalkGuard>)
    ->Name("guard, links / CIdentitySet")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GuardLinks<CUnorderedGuard>)
    ->Name("guard, links / unordered_set")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
