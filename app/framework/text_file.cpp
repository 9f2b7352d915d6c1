// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/text_file.h"

#include "app/framework/exceptions.h"
#include "app/framework/process.h"
#include "engine/utf.h"

// Reads a text file line by line through m_reader, turning its bytes into CString text. The
// constructor opens the file or throws, and m_bOpen then tells ReadString and Close whether the
// reader may still be used. Open and read failures both become a CFileException with the reader's
// error text and the absolute path.
CStdioFile::CStdioFile(const char16_t* fileName, unsigned /*openFlags*/) : m_strFileName(fileName) {
    if (!m_reader.Open(FsBytesFromUtf16(m_strFileName.Std()))) {
        throw CFileException(m_strFileName, CString(Utf16FromTextBytes(m_reader.ErrorText())),
                             CFileException::Cause::Open, AbsolutePath(m_strFileName));
    }
    m_bOpen = true;
}

CStdioFile::~CStdioFile() {
    Close();
}

bool CStdioFile::ReadString(CString& line) {
    // Cleared before anything else, so line holds no earlier text at the end, after Close or when
    // this throws.
    line.Empty();
    if (!m_bOpen) {
        return false;
    }
    std::string bytes;
    switch (m_reader.ReadLine(bytes)) {
    case CTextLineReader::Status::Line:
        line = CString(Utf16FromTextBytes(bytes));
        return true;
    case CTextLineReader::Status::End:
        return false;
    case CTextLineReader::Status::Error:
        break;
    }
    throw CFileException(m_strFileName, CString(Utf16FromTextBytes(m_reader.ErrorText())),
                         CFileException::Cause::Read, AbsolutePath(m_strFileName));
}

void CStdioFile::Close() {
    if (m_bOpen) {
        m_reader.Close();
        m_bOpen = false;
    }
}
