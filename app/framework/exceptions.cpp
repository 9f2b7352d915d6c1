// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/exceptions.h"

// Defined out of line, so this source file holds the class's virtual table.
CException::~CException() = default;

CString CMemoryException::GetErrorMessage() const {
    return u"Out of memory.";
}

CFileException::CFileException(CString fileName, CString reason, Cause cause, CString absolutePath)
    : m_strFileName(std::move(fileName)), m_strAbsolutePath(std::move(absolutePath)),
      m_strReason(std::move(reason)), m_eCause(cause) {}

// Each optional part brings its own separator, so leaving one out strands no colon or bracket: a
// Read failure with no path and no reason ends right after the quoted name.
CString CFileException::GetErrorMessage() const {
    const char16_t* verb = m_eCause == Cause::Read ? u"read" : u"open";
    CString message;
    message.Format(u"Cannot %s the file \"%s\"", verb, m_strFileName);
    // A path equal to the name would only repeat it.
    if (!m_strAbsolutePath.IsEmpty() && !(m_strAbsolutePath == m_strFileName)) {
        message += u" (" + m_strAbsolutePath + u")";
    }
    if (!m_strReason.IsEmpty()) {
        message += u": " + m_strReason;
    }
    message += u'.';
    return message;
}
