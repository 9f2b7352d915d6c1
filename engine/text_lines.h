// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Reads a text file one line at a time, for the self-test's case file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

// A line ends at LF or at CR LF; the terminator is not part of the line, and
// the last line needs none. A CR not followed by LF is an ordinary byte, and
// NUL bytes are kept. An empty file has no lines; a file ending in LF has no
// empty line after it.
//
//   "a\r\nb\n\nc"  ->  "a", "b", "", "c"
class CTextLineReader {
public:
    enum class Status { Line, End, Error };

    CTextLineReader() = default;
    ~CTextLineReader();
    CTextLineReader(const CTextLineReader&) = delete;
    CTextLineReader& operator=(const CTextLineReader&) = delete;

    // Opens path (in the file system's bytes) for reading. False when it
    // cannot be opened or is a directory; ErrorText() then says why.
    bool Open(const std::string& path);
    // Reads the next line's bytes into line. Error when reading breaks off;
    // ErrorText() then says why.
    Status ReadLine(std::string& line);
    void Close();
    // The system's description of the last failure, e.g. "No such file or directory".
    const std::string& ErrorText() const { return m_strError; }

private:
    std::FILE* m_pFile = nullptr;
    std::string m_strError;
    // What has been read from the file but not yet handed out as lines.
    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nPos = 0;
    std::size_t m_nEnd = 0;
};
