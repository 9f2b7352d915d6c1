// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The framework's own exceptions, which leave a handler and end in an error box.
#pragma once

#include "app/framework/text.h"

// Thrown by value, caught by reference as CException; the message is the
// text of the error box:
//
//   try { CStdioFile file(u"../Zendrel/test.txt", CStdioFile::modeRead); }
//   catch (const CException& e) { e.GetErrorMessage(); }
//     -> Cannot open the file "../Zendrel/test.txt": No such file or directory.
class CException {
public:
    virtual ~CException();
    virtual CString GetErrorMessage() const = 0;

protected:
    CException() = default;
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
};

// Memory ran out: "Out of memory."
class CMemoryException : public CException {
public:
    CString GetErrorMessage() const override;
};

// A file could not be opened, or reading it broke off part-way. It keeps the
// file's name as given, the absolute path it stands for (empty when
// unknown), and the system's reason, e.g. "Permission denied".
class CFileException : public CException {
public:
    enum class Cause { Open, Read };

    CFileException(CString fileName, CString reason, Cause cause = Cause::Open,
                   CString absolutePath = CString());

    const CString& GetFileName() const { return m_strFileName; }
    const CString& GetAbsolutePath() const { return m_strAbsolutePath; }
    const CString& GetReason() const { return m_strReason; }
    Cause GetCause() const { return m_eCause; }
    // Cannot open the file "<name>": <reason>.   or, for Cause::Read,
    // Cannot read the file "<name>": <reason>.   ("." right after the quote
    // when the reason is empty). An absolute path that differs from the name
    // follows it, so the user sees where the file was looked for:
    //   Cannot open the file "../Zendrel/test.txt" (/home/u/Zendrel/test.txt): ...
    CString GetErrorMessage() const override;

private:
    CString m_strFileName;
    CString m_strAbsolutePath;
    CString m_strReason;
    Cause m_eCause;
};
