// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// A text file read line by line, for the self-test's case file.
#pragma once

#include "app/framework/text.h"
#include "engine/text_lines.h"

// Opens in its constructor and closes in its destructor, so a file is open
// exactly while its object lives, also when an exception ends the handler.
// A line ends at LF or CR LF, and the terminator is not part of it; the last
// line needs none. Lines decode as UTF-8, and a byte that is not part of a
// valid sequence becomes the character of the same value (0xE9 -> U+00E9).
//
//   CStdioFile file(u"test.txt", CStdioFile::modeRead | CStdioFile::typeText);
//   CString line;
//   while (file.ReadString(line)) { ... }     // "a\r\nb" -> "a", "b"
class CStdioFile {
public:
    enum OpenFlags : unsigned { modeRead = 0x0000, typeText = 0x4000 };

    // Opens fileName for reading; the file is always read as text, so
    // openFlags only says what the caller means. Throws CFileException when
    // the file is missing, is a directory or may not be read.
    CStdioFile(const char16_t* fileName, unsigned openFlags);
    ~CStdioFile();
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // Reads the next line into line. False at the end (line is then left
    // empty), and after Close. Throws CFileException when reading breaks off.
    bool ReadString(CString& line);
    // Closes the file; a second Close does nothing.
    void Close();

private:
    CString m_strFileName;
    CTextLineReader m_reader;
    bool m_bOpen = false;
};
