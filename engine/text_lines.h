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
//
// A byte-order mark at the start says how the file is encoded, as editors on
// Windows write it. A UTF-8 mark (EF BB BF) is skipped. After a UTF-16 mark
// (FF FE little-endian, FE FF big-endian) the file is read in 16-bit units,
// split at the units LF and CR LF, and each line is handed out in UTF-8; a
// unit that is half of no pair, and an odd last byte, become U+FFFD. Without
// a mark the bytes are handed out as they are.
//
//   FF FE 61 00 0D 00 0A 00 E9 00  ->  "a", "\xC3\xA9"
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
    enum class Encoding { Unknown, Bytes, Utf16LittleEndian, Utf16BigEndian };

    // Refills an empty buffer; false at the end of the file or on an error
    // (which sets m_strError).
    bool Fill();
    // Reads the byte-order mark, if there is one, at the first read.
    bool DetectEncoding();
    Status ReadUtf16Line(std::string& line);

    std::FILE* m_pFile = nullptr;
    Encoding m_eEncoding = Encoding::Unknown;
    // The first byte of a unit whose second byte is in the next block, or -1.
    int m_nHalfUnit = -1;
    std::string m_strError;
    // What has been read from the file but not yet handed out as lines.
    std::unique_ptr<char[]> m_pBuffer;
    std::size_t m_nPos = 0;
    std::size_t m_nEnd = 0;
};
