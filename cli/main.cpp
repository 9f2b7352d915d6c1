// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// zendrel-scan: the scanning engine on the command line, for scripts, tests
// and benchmarks. Entries come out in result order, as the exact bytes of the
// file system, one per line (or NUL-terminated with -0). Every mode checks
// every write: a failed one ends the run with one line on stderr and status 1.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/output.h"
#include "engine/control_chars.h"
#include "engine/dir_search.h"
#include "engine/file_scanner.h"
#include "engine/path_separator.h"
#include "engine/self_test.h"
#include "engine/text_lines.h"
#include "engine/thread_memory.h"
#include "engine/utf.h"

namespace {

constexpr const char* kVersion = ZENDREL_VERSION;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// Output leaves in large writes; a million paths are a few dozen of them.
// The first leaves with the first entry, for whoever reads the first lines
// as they come, and each later one is twice as large, up to the buffer.
constexpr std::size_t kBufferBytes = 1 << 20;
constexpr std::size_t kFirstFlushBytes = 1;
// A case line's bytes are kept for the next line up to this size.
constexpr std::size_t kKeptLineBytes = 1 << 16;

const char kUsage[] =
    "Usage: zendrel-scan [options] DIR\n"
    "       zendrel-scan --self-test FILE\n"
    "Lists the files below DIR whose names pass the patterns.\n"
    "\n"
    "  --exclude-dirs TEXT    skip directories matching TEXT (patterns separated by ';')\n"
    "  --exclude-files TEXT   skip files matching TEXT\n"
    "  --include-dirs TEXT    keep only directories matching TEXT\n"
    "  --include-files TEXT   keep only files matching TEXT\n"
    "  -r, --recursive        descend into the subdirectories that pass\n"
    "  -f, --full-path        print paths instead of bare names\n"
    "      --nocase-dirs      match directory names ignoring case\n"
    "      --nocase-files     match file names ignoring case\n"
    "      --dirs             print the directories result instead of the files\n"
    "  -0, --null             end each entry with NUL instead of a newline\n"
    "      --count            print only \"Found N files.\" (not with --dirs)\n"
    "  -j, --threads N        at most N directories read at once (default 256): one\n"
    "                         thread a processor, more while reads wait on the disk\n"
    "                         or network; 1 starts no worker thread, and more than\n"
    "                         256 read with 256\n"
    "      --self-test FILE   run the compare self-test on the case file FILE\n"
    "  -h, --help             show this help\n"
    "      --version          show the version\n"
    "\n"
    "Short options combine (-rf), a value may follow '=' (--include-files=*.h),\n"
    "and -- ends the options.\n";

static_assert(CFileScanner::kMaxThreads == 256,
              "the help above, the README and docs/zendrel-scan.1 name the cap on threads");

struct Options {
    bool dirs = false;
    bool null = false;
    bool count = false;
    bool help = false;
    bool version = false;
    bool selfTest = false;
    std::string selfTestFile;
    // The first option given that only a scan reads, e.g. "count".
    std::string_view scanOption;
    std::string dir;
};

// Collects output and hands it to stdout in large blocks. After a write
// fails nothing more is written, and Finish says why.
class COutput {
public:
    COutput() : m_pBuffer(std::make_unique<char[]>(kBufferBytes)) {}
    // What is still buffered goes out even when an error ends the run.
    ~COutput() { Flush(); }
    COutput(const COutput&) = delete;
    COutput& operator=(const COutput&) = delete;

    void Append(std::string_view bytes) {
        if (bytes.size() > kBufferBytes - m_nUsed) {
            Flush();
        }
        if (bytes.size() > kBufferBytes) {
            Write(bytes);
            return;
        }
        std::memcpy(m_pBuffer.get() + m_nUsed, bytes.data(), bytes.size());
        m_nUsed += bytes.size();
        if (m_nUsed >= m_nFlushAt) {
            Flush();
        }
    }
    // Appends head (bytes already), then text as the file system's bytes,
    // then the terminator.
    void AppendEntry(std::string_view head, std::u16string_view text, char terminator) {
        const std::size_t most = head.size() + text.size() * kMaxBytesPerUnit + 1;
        if (most > kBufferBytes - m_nUsed) {
            Flush();
        }
        if (most > kBufferBytes) {
            std::string bytes(head);
            AppendFsBytes(bytes, text);
            bytes.push_back(terminator);
            Append(bytes);
            return;
        }
        if (!head.empty()) {
            std::memcpy(m_pBuffer.get() + m_nUsed, head.data(), head.size());
        }
        char* end = EncodeFsBytes(text, m_pBuffer.get() + m_nUsed + head.size());
        *end++ = terminator;
        m_nUsed = static_cast<std::size_t>(end - m_pBuffer.get());
        if (m_nUsed >= m_nFlushAt) {
            Flush();
        }
    }
    bool Failed() const { return m_bFailed; }
    // Writes what is buffered now.
    void Flush() {
        Write({m_pBuffer.get(), m_nUsed});
        m_nUsed = 0;
        // The first lines leave soon, and then ever larger blocks.
        m_nFlushAt = std::min(m_nFlushAt * 2, kBufferBytes);
    }
    // Writes what is buffered; true when every write succeeded, else false
    // with the reason of the first failure.
    bool Finish(std::string& reason) {
        Flush();
        reason = m_strReason;
        return !m_bFailed;
    }

private:
    void Write(std::string_view bytes) {
        if (!m_bFailed && !bytes.empty() && !WriteStream(StdStream::Out, bytes, m_strReason)) {
            m_bFailed = true;
        }
    }

    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nUsed = 0;
    std::size_t m_nFlushAt = kFirstFlushBytes;
    bool m_bFailed = false;
    std::string m_strReason;
};

// An argument or path as it may stand inside a one-line message: controls,
// a newline above all, and bytes that are not text are written as escapes
// (engine/control_chars.h), so that nothing in it can steer the terminal.
std::string ForMessage(std::string_view text) {
    std::string shown;
    AppendEscapedText(shown, Utf16FromFsBytes(text));
    return shown;
}

// One line on stderr. Should stderr itself fail there is nobody left to
// tell, so its result is not asked.
void Message(std::string_view text) {
    std::string line = "zendrel-scan: ";
    line.append(text).push_back('\n');
    std::string reason;
    WriteStream(StdStream::Err, line, reason);
}

int Usage(std::string_view message) {
    Message(ForMessage(message) + " (try --help)");
    return kExitUsage;
}

// The exit code once the output is complete: code, or a write failure.
int Finish(COutput& output, int code) {
    std::string reason;
    if (!output.Finish(reason)) {
        Message("cannot write the output: " + reason);
        return kExitFailure;
    }
    return code;
}

std::vector<COptionSpec> OptionTable(Options& options, CFileScanner& scanner) {
    const auto flag = [](bool& field) {
        return [&field](std::string_view) {
            field = true;
            return std::string();
        };
    };
    const auto patterns = [](std::u16string& field) {
        return [&field](std::string_view value) {
            field = Utf16FromFsBytes(value);
            return std::string();
        };
    };
    const auto threads = [&scanner](std::string_view value) {
        unsigned count = 0;
        const NumberText read = ParseNumber(value, count);
        if (read == NumberText::NotANumber || (read == NumberText::Valid && count == 0)) {
            return "not a number of threads (1 or more): '" + std::string(value) + "'";
        }
        // More than the walk's cap is no mistake: the walk reads with the
        // cap, as the help says.
        scanner.m_nThreads = read == NumberText::TooLarge ? CFileScanner::kMaxThreads : count;
        return std::string();
    };
    const auto selfTest = [&options](std::string_view value) {
        options.selfTest = true;
        options.selfTestFile = value;
        return std::string();
    };
    std::vector<COptionSpec> table = {
        {'\0', "exclude-dirs", true, patterns(scanner.m_strExcludeDirs)},
        {'\0', "exclude-files", true, patterns(scanner.m_strExcludeFiles)},
        {'\0', "include-dirs", true, patterns(scanner.m_strIncludeDirs)},
        {'\0', "include-files", true, patterns(scanner.m_strIncludeFiles)},
        {'r', "recursive", false, flag(scanner.m_bRecursive)},
        {'f', "full-path", false, flag(scanner.m_bFullPath)},
        {'\0', "nocase-dirs", false, flag(scanner.m_bNoCaseDirs)},
        {'\0', "nocase-files", false, flag(scanner.m_bNoCaseFiles)},
        {'\0', "dirs", false, flag(options.dirs)},
        {'0', "null", false, flag(options.null)},
        {'\0', "count", false, flag(options.count)},
        {'j', "threads", true, threads},
        {'\0', "self-test", true, selfTest},
        {'h', "help", false, flag(options.help), true},
        {'\0', "version", false, flag(options.version), true},
    };
    // Every other option shapes a scan alone; the self-test would pass over
    // it unseen, so the first one given is kept by name for it to refuse.
    for (COptionSpec& option : table) {
        if (option.longName != "self-test" && !option.stops) {
            option.apply = [&options, name = option.longName,
                            apply = std::move(option.apply)](std::string_view value) {
                if (options.scanOption.empty()) {
                    options.scanOption = name;
                }
                return apply(value);
            };
        }
    }
    return table;
}

// Returns -1 when the arguments are sound, else the exit code to end with.
int ParseArguments(int argc, const char* const* argv, Options& options, CFileScanner& scanner) {
    std::vector<std::string> operands;
    if (std::string error = ParseCommandLine(argc, argv, OptionTable(options, scanner), operands);
        !error.empty()) {
        return Usage(error);
    }
    if (options.help || options.version) {
        return -1;
    }
    if (operands.size() > 1) {
        return Usage("more than one directory given: " + operands[1]);
    }
    if (options.selfTest && !operands.empty()) {
        return Usage("--self-test takes no directory: " + operands[0]);
    }
    if (options.selfTest && !options.scanOption.empty()) {
        return Usage("--self-test takes no scan option: --" + std::string(options.scanOption));
    }
    if (!options.selfTest && operands.empty()) {
        return Usage("no directory given");
    }
    if (options.count && options.dirs) {
        return Usage("--count counts files, so it does not go with --dirs");
    }
    if (!operands.empty()) {
        options.dir = operands[0];
    }
    return -1;
}

int RunSelfTest(const std::string& path) {
    CTextLineReader reader;
    if (!reader.Open(path)) {
        Message("cannot open test file " + ForMessage(path) + ": " + reader.ErrorText());
        return kExitFailure;
    }
    COutput output;
    // A case file is outside input: on a terminal its lines are shown with
    // the escapes that names get there.
    const bool bEscape = IsTerminal(StdStream::Out);
    std::string line;
    std::string escaped;
    TestTotals totals;
    CTextLineReader::Status status = CTextLineReader::Status::End;
    while (!output.Failed() && (status = reader.ReadLine(line)) == CTextLineReader::Status::Line) {
        std::u16string text = Utf16FromTextBytes(line);
        if (bEscape && NeedsEscapes(text)) {
            escaped.clear();
            AppendEscapedText(escaped, text);
            output.Append(escaped);
        } else {
            output.Append(line);
        }
        if (line.capacity() > kKeptLineBytes) {
            // A long line's bytes go before it is matched, so that it never
            // costs more than its bytes and its text together.
            std::string().swap(line);
        }
        const TestOutcome outcome = EvaluateTestLineInPlace(text);
        totals.Add(outcome);
        switch (outcome) {
        case TestOutcome::Comment:
            break;
        case TestOutcome::Passed:
            output.Append("\tpassed");
            break;
        case TestOutcome::Failed:
            output.Append("\tfailed");
            break;
        }
        output.Append("\n");
    }
    if (!output.Failed() && status == CTextLineReader::Status::Error) {
        if (const int code = Finish(output, 0); code != 0) {
            return code;
        }
        Message("cannot read test file " + ForMessage(path) + ": " + reader.ErrorText());
        return kExitFailure;
    }
    char totalsLine[96];
    std::snprintf(totalsLine, sizeof totalsLine,
                  "Passed: %" PRIu64 " tests. Failed: %" PRIu64 " tests.\n", totals.passed,
                  totals.failed);
    output.Append(totalsLine);
    return Finish(output, totals.failed > 0 ? kExitFailure : 0);
}

// The walk's results as they come: each directory's entries straight to the
// output, or only counted, so that nothing waits for the walk's end and
// memory does not grow with the results. Directories that cannot be read
// or entered are named on stderr as they are met.
class CScanSink final : public CWalkSink {
public:
    CScanSink(COutput& output, const Options& options)
        : m_output(output), m_bDirs(options.dirs), m_bCount(options.count),
          m_bEscape(!options.null && IsTerminal(StdStream::Out)),
          m_chTerminator(options.null ? '\0' : '\n') {}

    bool OnDirectory(DirListing& listing) override {
        if (m_bCount) {
            m_nFiles += listing.fileViews.size();
            return true;
        }
        // Each entry is the directory's prefix (with full paths: its path
        // and a separator, which ends any surrogate pair) and a name: the
        // prefix is encoded once, not once an entry.
        m_strPrefixBytes.clear();
        AppendFsBytes(m_strPrefixBytes, listing.prefix);
        const bool escapePrefix = m_bEscape && NeedsEscapes(listing.prefix);
        const std::vector<std::u16string_view>& names =
            m_bDirs ? listing.dirViews : listing.fileViews;
        AskForText(names);
        for (std::u16string_view name : names) {
            if (m_bEscape && (escapePrefix || NeedsEscapes(name))) {
                // A person reads a terminal: a path that could steer it is
                // shown escaped, as in the messages.
                m_strEscaped.clear();
                AppendEscapedText(m_strEscaped, listing.prefix);
                AppendEscapedText(m_strEscaped, name);
                m_strEscaped.push_back(m_chTerminator);
                m_output.Append(m_strEscaped);
            } else {
                m_output.AppendEntry(m_strPrefixBytes, name, m_chTerminator);
            }
        }
        return !m_output.Failed();
    }
    void OnUnreadable(std::u16string_view path, const std::string& reason) override {
        Name("cannot read directory '", path, reason);
    }
    void OnNotEntered(std::u16string_view path, const std::string& reason) override {
        Name("cannot enter directory '", path, reason);
    }

    std::size_t m_nFiles = 0;
    bool m_bUnreadable = false;

private:
    // A worker wrote the listing's text on another processor, in one block
    // in the entries' order: its cache lines are asked for all at once
    // here, so that they come together rather than one miss an entry, on
    // the walk's thread, which every worker waits for.
    static void AskForText(const std::vector<std::u16string_view>& entries) {
        if (entries.empty()) {
            return;
        }
        constexpr std::size_t kLineBytes = 64;
        const char16_t* first = entries.front().data();
        const char16_t* last = entries.back().data() + entries.back().size();
        if (last <= first) {
            return;
        }
        const auto* text = reinterpret_cast<const char*>(first);
        const auto bytes = static_cast<std::size_t>(last - first) * sizeof(char16_t);
        for (std::size_t offset = 0; offset < bytes; offset += kLineBytes) {
            __builtin_prefetch(text + offset);
        }
    }

    // Names a directory the walk could not read or enter: a failure.
    void Name(std::string_view what, std::u16string_view path, const std::string& reason) {
        // What is written so far goes first, so that a message follows the
        // entries it comes after when both streams go to one place.
        m_output.Flush();
        Message(std::string(what) + ForMessage(FsBytesFromUtf16(path)) + "': " + reason);
        m_bUnreadable = true;
    }

    COutput& m_output;
    bool m_bDirs;
    bool m_bCount;
    bool m_bEscape; // names escaped: a terminal, without -0
    char m_chTerminator;
    std::string m_strPrefixBytes; // the listing's prefix as bytes (none with bare names)
    std::string m_strEscaped;     // an escaped entry on its way out
};

int RunScan(CFileScanner& scanner, const Options& options) {
    COutput output;
    CScanSink sink(output, options);
    if (options.dir.empty()) {
        // The walk takes an empty start for no walk at all; on the command
        // line it is a directory that cannot be read, as other tools say.
        sink.OnUnreadable(u"", EmptyPathReason());
    } else {
        scanner.Enumerate(Utf16FromFsBytes(options.dir), sink);
    }
    if (options.count) {
        char line[64];
        std::snprintf(line, sizeof line, "Found %zu files.\n", sink.m_nFiles);
        output.Append(line);
    }
    return Finish(output, sink.m_bUnreadable ? kExitFailure : 0);
}

int Run(int argc, const char* const* argv) {
    CFileScanner scanner;
    Options options;
    if (int code = ParseArguments(argc, argv, options, scanner); code >= 0) {
        return code;
    }
    if (options.help || options.version) {
        COutput output;
        output.Append(options.help ? kUsage : "zendrel-scan " + std::string(kVersion) + "\n");
        return Finish(output, 0);
    }
    if (options.selfTest) {
        return RunSelfTest(options.selfTestFile);
    }
    return RunScan(scanner, options);
}

} // namespace

int main(int argc, char** argv) {
    // The walk's worker threads share a few heap arenas rather than each
    // reserving one of its own.
    BoundThreadArenas();
    try {
        // The platform's arguments, in the file system's bytes, as an argv.
        const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
        std::vector<const char*> args = {argc > 0 ? argv[0] : "zendrel-scan"};
        for (const std::string& argument : arguments) {
            args.push_back(argument.c_str());
        }
        args.push_back(nullptr);
        return Run(static_cast<int>(arguments.size() + 1), args.data());
    } catch (const std::bad_alloc&) {
        // Written without allocating: memory is what ran out.
        static const char kOutOfMemory[] = "zendrel-scan: out of memory\n";
        std::string reason;
        WriteStream(StdStream::Err, kOutOfMemory, reason);
        return kExitFailure;
    }
}
