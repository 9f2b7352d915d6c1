// zendrel-scan: the scanning engine on the command line, for scripts, tests
// and benchmarks. Entries come out in result order, as the exact bytes of the
// file system, one per line (or NUL-terminated with -0).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine/dir_search.h"
#include "engine/file_scanner.h"
#include "engine/path_separator.h"
#include "engine/self_test.h"
#include "engine/text_lines.h"
#include "engine/utf.h"

namespace {

constexpr const char* kVersion = ZENDREL_VERSION;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// Output leaves in large writes; a million paths are a few dozen of them.
constexpr std::size_t kBufferBytes = 1 << 20;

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
    "      --count            print only \"Found N files.\"\n"
    "  -j, --threads N        read with N threads (1: no worker threads; default: the\n"
    "                         processors available, at most 8)\n"
    "      --self-test FILE   run the compare self-test on the case file FILE\n"
    "  -h, --help             show this help\n"
    "      --version          show the version\n";

struct Options {
    CFileScanner* scanner = nullptr;
    bool dirs = false;
    bool null = false;
    bool count = false;
    bool selfTest = false;
    std::string selfTestFile;
    bool haveDir = false;
    std::string dir;
};

// Collects output and hands it to stdout in large blocks.
class COutput {
public:
    COutput() : m_pBuffer(std::make_unique<char[]>(kBufferBytes)) {}
    ~COutput() { Flush(); }
    COutput(const COutput&) = delete;
    COutput& operator=(const COutput&) = delete;

    void Append(std::string_view bytes) {
        if (bytes.size() > kBufferBytes - m_nUsed) {
            Flush();
        }
        if (bytes.size() > kBufferBytes) {
            std::fwrite(bytes.data(), 1, bytes.size(), stdout);
            return;
        }
        std::memcpy(m_pBuffer.get() + m_nUsed, bytes.data(), bytes.size());
        m_nUsed += bytes.size();
    }
    // Appends text as the file system's bytes, then the terminator.
    void AppendEntry(std::u16string_view text, char terminator) {
        const std::size_t most = text.size() * kMaxBytesPerUnit + 1;
        if (most > kBufferBytes - m_nUsed) {
            Flush();
        }
        if (most > kBufferBytes) {
            std::string bytes = FsBytesFromUtf16(text);
            bytes.push_back(terminator);
            Append(bytes);
            return;
        }
        char* end = EncodeFsBytes(text, m_pBuffer.get() + m_nUsed);
        *end++ = terminator;
        m_nUsed = static_cast<std::size_t>(end - m_pBuffer.get());
    }
    void Flush() {
        if (m_nUsed != 0) {
            std::fwrite(m_pBuffer.get(), 1, m_nUsed, stdout);
            m_nUsed = 0;
        }
    }

private:
    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nUsed = 0;
};

// An argument or path as it may stand inside a one-line message: control
// characters, a newline above all, are written as escapes.
std::string ForMessage(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == '\n') {
            shown += "\\n";
        } else if (byte == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        } else {
            shown += ch;
        }
    }
    return shown;
}

int Usage(const char* message, const char* argument) {
    std::fprintf(stderr, "zendrel-scan: %s%s (try --help)\n", message,
                 ForMessage(argument).c_str());
    return kExitUsage;
}

// A thread count: decimal digits only, 1 to kMaxThreadsOption.
bool ParseThreads(std::string_view text, unsigned& threads) {
    constexpr unsigned kMaxThreadsOption = 1024;
    if (text.empty() || text.size() > 4) {
        return false;
    }
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > kMaxThreadsOption) {
        return false;
    }
    threads = value;
    return true;
}

// Returns -1 when the arguments are sound, else the exit code to end with.
int ParseArguments(int argc, char** argv, Options& options) {
    CFileScanner& scanner = *options.scanner;
    struct TextOption {
        const char* name;
        std::u16string* field;
    };
    const TextOption textOptions[] = {
        {"--exclude-dirs", &scanner.m_strExcludeDirs},
        {"--exclude-files", &scanner.m_strExcludeFiles},
        {"--include-dirs", &scanner.m_strIncludeDirs},
        {"--include-files", &scanner.m_strIncludeFiles},
    };
    struct FlagOption {
        const char* shortName;
        const char* name;
        bool* field;
    };
    const FlagOption flagOptions[] = {
        {"-r", "--recursive", &scanner.m_bRecursive},
        {"-f", "--full-path", &scanner.m_bFullPath},
        {nullptr, "--nocase-dirs", &scanner.m_bNoCaseDirs},
        {nullptr, "--nocase-files", &scanner.m_bNoCaseFiles},
        {nullptr, "--dirs", &options.dirs},
        {"-0", "--null", &options.null},
        {nullptr, "--count", &options.count},
    };

    bool endOfOptions = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (endOfOptions || arg.empty() || arg[0] != '-' || arg == "-") {
            if (options.haveDir) {
                return Usage("more than one directory given: ", argv[i]);
            }
            options.haveDir = true;
            options.dir = arg;
            continue;
        }
        if (arg == "--") {
            endOfOptions = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("zendrel-scan %s\n", kVersion);
            return 0;
        }
        bool known = false;
        for (const FlagOption& flag : flagOptions) {
            if ((flag.shortName != nullptr && arg == flag.shortName) || arg == flag.name) {
                *flag.field = true;
                known = true;
            }
        }
        for (const TextOption& text : textOptions) {
            if (arg == text.name) {
                if (i + 1 >= argc) {
                    return Usage("missing value for ", argv[i]);
                }
                *text.field = Utf16FromFsBytes(argv[++i]);
                known = true;
            }
        }
        if (arg == "-j" || arg == "--threads") {
            if (i + 1 >= argc) {
                return Usage("missing value for ", argv[i]);
            }
            if (!ParseThreads(argv[++i], scanner.m_nThreads)) {
                return Usage("bad thread count: ", argv[i]);
            }
            known = true;
        }
        if (arg == "--self-test") {
            if (i + 1 >= argc) {
                return Usage("missing value for ", argv[i]);
            }
            options.selfTest = true;
            options.selfTestFile = argv[++i];
            known = true;
        }
        if (!known) {
            return Usage("unknown option ", argv[i]);
        }
    }
    if (options.selfTest && options.haveDir) {
        return Usage("--self-test takes no directory: ", options.dir.c_str());
    }
    if (!options.selfTest && !options.haveDir) {
        return Usage("no directory given", "");
    }
    return -1;
}

int RunSelfTest(const std::string& path) {
    CTextLineReader reader;
    if (!reader.Open(path)) {
        std::fprintf(stderr, "zendrel-scan: cannot open test file %s: %s\n",
                     ForMessage(path).c_str(), reader.ErrorText().c_str());
        return kExitFailure;
    }
    COutput output;
    std::string line;
    int passed = 0;
    int failed = 0;
    CTextLineReader::Status status;
    while ((status = reader.ReadLine(line)) == CTextLineReader::Status::Line) {
        output.Append(line);
        switch (EvaluateTestLine(Utf16FromTextBytes(line))) {
        case TestOutcome::Comment:
            break;
        case TestOutcome::Passed:
            output.Append("\tpassed");
            ++passed;
            break;
        case TestOutcome::Failed:
            output.Append("\tfailed");
            ++failed;
            break;
        }
        output.Append("\n");
    }
    if (status == CTextLineReader::Status::Error) {
        output.Flush();
        std::fflush(stdout);
        std::fprintf(stderr, "zendrel-scan: cannot read test file %s: %s\n",
                     ForMessage(path).c_str(), reader.ErrorText().c_str());
        return kExitFailure;
    }
    char totals[96];
    std::snprintf(totals, sizeof totals, "Passed: %d tests. Failed: %d tests.\n", passed, failed);
    output.Append(totals);
    return failed > 0 ? kExitFailure : 0;
}

// The engine reports nothing, so whether the start directory itself could be
// read is asked the same way the engine would open it.
bool CanReadStartDirectory(std::u16string dir) {
    if (dir.empty()) {
        return false;
    }
    if (dir.back() != kPathSeparator) {
        dir.push_back(kPathSeparator);
    }
    CDirSearch search;
    return search.Open(dir);
}

int RunScan(CFileScanner& scanner, const Options& options) {
    std::u16string dir = Utf16FromFsBytes(options.dir);
    scanner.Enumerate(dir);
    const StringList& result = options.dirs ? *scanner.m_pDirs : *scanner.m_pFiles;
    {
        COutput output;
        if (options.count) {
            char line[64];
            std::snprintf(line, sizeof line, "Found %d files.\n",
                          static_cast<int>(scanner.m_pFiles->Count()));
            output.Append(line);
        } else {
            const char terminator = options.null ? '\0' : '\n';
            for (std::u16string_view entry : result) {
                output.AppendEntry(entry, terminator);
            }
        }
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "zendrel-scan: cannot write the output: %s\n", std::strerror(errno));
        return kExitFailure;
    }
    if (!CanReadStartDirectory(dir)) {
        std::fprintf(stderr, "zendrel-scan: warning: cannot read directory %s\n",
                     ForMessage(options.dir).c_str());
        return kExitFailure;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CFileScanner scanner;
    Options options;
    options.scanner = &scanner;
    if (int code = ParseArguments(argc, argv, options); code >= 0) {
        return code;
    }
    if (options.selfTest) {
        return RunSelfTest(options.selfTestFile);
    }
    return RunScan(scanner, options);
}
