// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// gen_tree: writes the synthetic source tree that the scan benchmarks walk.
//
//   gen_tree ROOT [FILES [DIRS]]      defaults: 1000000 files, 100000 directories
//
// ROOT becomes a tree of exactly DIRS directories below it (ROOT itself not
// counted) holding exactly FILES empty files, laid out breadth first with a
// fanout that fills five levels below ROOT, so paths are four to six
// components deep. Each directory holds between none and twice the average
// number of files. About one directory in twenty is named ".svn" and as many
// "obj", at every depth, with files and subdirectories of their own, so a
// listing that excludes them prunes whole subtrees.
//
// The layout depends on the counts alone (the seed is fixed), so two machines
// generate the same tree. When ROOT.done exists and names the same counts and
// layout the tree is already there and nothing is written; when it names
// others, the old tree is removed first. A ROOT without it is an interrupted
// run, or not ours, and is refused (remove it first).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "bench/sample_names.h"
#include "bench/tool_args.h"

namespace {

constexpr std::uint32_t kSeed = 20261222;
// Raised whenever the same counts would give a different tree.
constexpr int kLayout = 2;
constexpr std::size_t kLevels = 5;

struct PlannedDir {
    std::string path;
    std::size_t depth = 0;
    std::size_t files = 0;
};

// The fanout f with f + f^2 + ... + f^kLevels = dirs, raised by a tenth so
// that the random child counts use up the directories before the last level
// runs out of parents.
double Fanout(std::size_t dirs) {
    double low = 1.0;
    double high = static_cast<double>(dirs) + 1.0;
    for (int i = 0; i < 100; ++i) {
        double mid = (low + high) / 2;
        double total = 0;
        double power = 1;
        for (std::size_t level = 0; level < kLevels; ++level) {
            power *= mid;
            total += power;
        }
        (total < static_cast<double>(dirs) ? low : high) = mid;
    }
    return low * 1.1;
}

std::vector<PlannedDir> PlanTree(const std::string& root, std::size_t files, std::size_t dirs,
                                 CNameSource& names) {
    std::vector<PlannedDir> plan;
    plan.reserve(dirs + 1);
    plan.push_back({root, 0, 0});
    const auto fanout = static_cast<std::size_t>(std::lround(Fanout(dirs)));
    // Breadth first: each directory's children are planned before any
    // grandchild, and a parent always precedes its children in the plan.
    for (std::size_t parent = 0; parent < plan.size() && plan.size() <= dirs; ++parent) {
        if (plan[parent].depth == kLevels) {
            continue;
        }
        std::size_t children = names.Below(2 * fanout + 1);
        std::set<std::string> taken;
        for (std::size_t i = 0; i < children && plan.size() <= dirs; ++i) {
            std::string name;
            std::size_t draw = names.Below(20);
            if (draw == 0 && !taken.contains(".svn")) {
                name = ".svn";
            } else if (draw == 1 && !taken.contains("obj")) {
                name = "obj";
            } else {
                name = names.DirName();
                while (taken.contains(name)) {
                    name += '_';
                }
            }
            taken.insert(name);
            plan.push_back({plan[parent].path + '/' + name, plan[parent].depth + 1, 0});
        }
    }

    // Every directory draws up to twice the mean, then single files move in
    // or out of random directories until the total is exact.
    const std::size_t mean = files / plan.size();
    std::size_t total = 0;
    for (PlannedDir& dir : plan) {
        dir.files = names.Below(2 * mean + 1);
        total += dir.files;
    }
    while (total < files) {
        ++plan[names.Below(plan.size())].files;
        ++total;
    }
    while (total > files) {
        PlannedDir& dir = plan[names.Below(plan.size())];
        if (dir.files > 0) {
            --dir.files;
            --total;
        }
    }
    return plan;
}

bool CreateFiles(const PlannedDir& dir, CNameSource& names) {
    int dirFd = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        std::fprintf(stderr, "gen_tree: %s: %s\n", dir.path.c_str(), std::strerror(errno));
        return false;
    }
    for (std::size_t i = 0; i < dir.files;) {
        std::string name = names.FileName();
        int fd = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
            ++i;
        } else if (errno != EEXIST) {
            std::fprintf(stderr, "gen_tree: %s/%s: %s\n", dir.path.c_str(), name.c_str(),
                         std::strerror(errno));
            close(dirFd);
            return false;
        }
        // A name that exists already is drawn again.
    }
    close(dirFd);
    return true;
}

const char kUsage[] =
    "usage: gen_tree ROOT [FILES [DIRS]]\n"
    "Writes the synthetic tree of FILES empty files (default 1000000) in DIRS\n"
    "directories (default 100000) below ROOT, or nothing when ROOT.done says it is\n"
    "there already. A ROOT without that marker is refused.\n";

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> operands;
    if (const int status = ReadToolArguments(argc, argv, kUsage, {}, 1, 3, operands); status >= 0) {
        return status;
    }
    std::size_t files = 1000000;
    std::size_t dirs = 100000;
    const std::pair<const char*, std::size_t*> counts[] = {{"FILES", &files}, {"DIRS", &dirs}};
    for (std::size_t i = 1; i < operands.size(); ++i) {
        if (const std::string error =
                ReadCount(operands[i], counts[i - 1].first, *counts[i - 1].second);
            !error.empty()) {
            return ToolUsageError(kUsage, error);
        }
    }
    const std::string root = operands[0];
    std::string markerPath = root + ".done";
    std::ostringstream signature;
    signature << "files=" << files << " dirs=" << dirs << " seed=" << kSeed << " layout=" << kLayout
              << '\n';

    std::ifstream marker(markerPath);
    std::stringstream existing;
    existing << marker.rdbuf();
    if (marker && existing.str() == signature.str()) {
        std::printf("gen_tree: %s is there already (%zu files, %zu directories)\n", root.c_str(),
                    files, dirs);
        return 0;
    }
    if (marker) {
        std::printf("gen_tree: replacing %s, generated with other counts or layout\n",
                    root.c_str());
        std::error_code error;
        std::filesystem::remove_all(root, error);
        std::filesystem::remove(markerPath, error);
    }
    struct stat info {};
    if (stat(root.c_str(), &info) == 0) {
        std::fprintf(stderr,
                     "gen_tree: %s exists but is not a finished tree of these counts; "
                     "remove it first\n",
                     root.c_str());
        return 1;
    }

    CNameSource names(kSeed);
    std::vector<PlannedDir> plan = PlanTree(root, files, dirs, names);
    std::size_t written = 0;
    std::size_t nextReport = 0;
    for (const PlannedDir& dir : plan) {
        if (mkdir(dir.path.c_str(), 0755) != 0) {
            std::fprintf(stderr, "gen_tree: mkdir %s: %s\n", dir.path.c_str(),
                         std::strerror(errno));
            return 1;
        }
        if (!CreateFiles(dir, names)) {
            return 1;
        }
        written += dir.files;
        if (written >= nextReport) {
            std::fprintf(stderr, "gen_tree: %zu / %zu files\n", written, files);
            nextReport = written + files / 10;
        }
    }
    std::ofstream out(markerPath, std::ios::trunc);
    out << signature.str();
    if (!out.flush()) {
        std::fprintf(stderr, "gen_tree: cannot write %s\n", markerPath.c_str());
        return 1;
    }
    std::printf("gen_tree: wrote %s (%zu files, %zu directories)\n", root.c_str(), files,
                plan.size() - 1);
    return 0;
}
