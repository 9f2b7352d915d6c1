// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Google Benchmark of MatchWildcard side by side with glibc's fnmatch.
//
// Both see the same ASCII names and the same bracket-free patterns, fnmatch
// with FNM_NOESCAPE so that neither has an escape character; the names are
// converted to UTF-16 once, before any timing. Ignoring case, the matcher
// folds through a CCaseFold of the user's locale, the walk's own, and fnmatch
// through FNM_CASEFOLD in the process's (C) locale. Each pattern gets two rows in
// a row, "<pattern> / MatchWildcard" and "<pattern> / fnmatch":
//   - typical: the patterns a user types, against 2000 names in the mix of a
//     source tree (a quarter of them *.cpp), items/s counting names;
//   - adversarial: patterns that make a backtracking matcher retry, against a
//     run of 'a' of growing length, with the fitted complexity at the end of
//     each family (MatchWildcard should come out linear in the length).
#include <benchmark/benchmark.h>
#include <fnmatch.h>
#include <string>
#include <vector>

#include "bench/sample_names.h"
#include "engine/wildcard.h"

namespace {

struct NameSet {
    std::vector<std::string> narrow;
    std::vector<std::u16string> wide;
};

std::u16string Widen(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
}

bool IsAscii(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

const NameSet& SourceNames() {
    static const NameSet names = [] {
        NameSet set;
        CNameSource source(7);
        while (set.narrow.size() < 2000) {
            std::string name = source.FileName();
            if (IsAscii(name)) {
                set.wide.push_back(Widen(name));
                set.narrow.push_back(std::move(name));
            }
        }
        return set;
    }();
    return names;
}

void TypicalMatchWildcard(benchmark::State& state, const std::string& pattern, bool ignoreCase) {
    const NameSet& names = SourceNames();
    const std::u16string widePattern = Widen(pattern);
    // Ignoring case, the walk's own fold, as zendrel-scan makes one for a walk.
    const CCaseFold fold;
    const CCaseFold* pFold = ignoreCase ? &fold : nullptr;
    std::size_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (const std::u16string& name : names.wide) {
            if (MatchWildcard(name.c_str(), widePattern.c_str(), pFold)) {
                ++matches;
            }
        }
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.wide.size()));
    state.counters["matched"] = static_cast<double>(matches);
}

void TypicalFnmatch(benchmark::State& state, const std::string& pattern, bool ignoreCase) {
    const NameSet& names = SourceNames();
    const int flags = FNM_NOESCAPE | (ignoreCase ? FNM_CASEFOLD : 0);
    std::size_t matches = 0;
    for (auto _ : state) {
        matches = 0;
        for (const std::string& name : names.narrow) {
            if (fnmatch(pattern.c_str(), name.c_str(), flags) == 0) {
                ++matches;
            }
        }
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.narrow.size()));
    state.counters["matched"] = static_cast<double>(matches);
}

void AdversarialMatchWildcard(benchmark::State& state, const std::string& pattern) {
    const std::u16string name(static_cast<std::size_t>(state.range(0)), u'a');
    const std::u16string widePattern = Widen(pattern);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MatchWildcard(name.c_str(), widePattern.c_str(), nullptr));
    }
    state.SetComplexityN(state.range(0));
}

void AdversarialFnmatch(benchmark::State& state, const std::string& pattern) {
    const std::string name(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state) {
        benchmark::DoNotOptimize(fnmatch(pattern.c_str(), name.c_str(), FNM_NOESCAPE));
    }
    state.SetComplexityN(state.range(0));
}

void RegisterAll() {
    struct TypicalCase {
        std::string pattern;
        bool ignoreCase;
    };
    const std::vector<TypicalCase> typical = {
        {"*.cpp", false},   {"*.h", false},      {"*.*", false},      {"*.?pp", false},
        {"m?in_*", false},  {"Makefile", false}, {"*scan*.h", false}, {"*.CPP", true},
        {"*.H", true},      {"*.*", true},       {"M?IN_*", true},    {"makefile", true},
        {"*Scan*.H", true},
    };
    for (const TypicalCase& row : typical) {
        std::string label = "typical " + row.pattern + (row.ignoreCase ? " nocase" : "");
        benchmark::RegisterBenchmark((label + " / MatchWildcard").c_str(), TypicalMatchWildcard,
                                     row.pattern, row.ignoreCase);
        benchmark::RegisterBenchmark((label + " / fnmatch").c_str(), TypicalFnmatch, row.pattern,
                                     row.ignoreCase);
    }

    struct AdversarialCase {
        std::string pattern;
        std::int64_t longest; // for fnmatch, which may not be linear
    };
    const std::vector<AdversarialCase> adversarial = {
        {"a*a*a*a*b", 4096},
        {"*aaaaaaaab", 4096},
    };
    for (const AdversarialCase& row : adversarial) {
        std::string label = "adversarial " + row.pattern;
        benchmark::RegisterBenchmark((label + " / MatchWildcard").c_str(), AdversarialMatchWildcard,
                                     row.pattern)
            ->RangeMultiplier(4)
            ->Range(16, 4096)
            ->Complexity();
        benchmark::RegisterBenchmark((label + " / fnmatch").c_str(), AdversarialFnmatch,
                                     row.pattern)
            ->RangeMultiplier(4)
            ->Range(16, row.longest)
            ->Complexity();
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
