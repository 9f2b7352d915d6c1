// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/text_lines.h"

#include <cerrno>
#include <cstring>

#include "engine/file_open.h"

namespace {

// Large enough that a line of any length costs few reads.
constexpr std::size_t kBufferBytes = 64 * 1024;

} // namespace

CTextLineReader::~CTextLineReader() {
    Close();
}

bool CTextLineReader::Open(const std::string& path) {
    Close();
    m_strError.clear();
    m_pFile = OpenForReading(path, m_strError);
    return m_pFile != nullptr;
}

CTextLineReader::Status CTextLineReader::ReadLine(std::string& line) {
    line.clear();
    if (m_pFile == nullptr) {
        m_strError = std::strerror(EBADF);
        return Status::Error;
    }
    if (!m_pBuffer) {
        m_pBuffer = std::make_unique<char[]>(kBufferBytes);
    }
    bool any = false;
    for (;;) {
        if (m_nPos == m_nEnd) {
            m_nPos = 0;
            m_nEnd = std::fread(m_pBuffer.get(), 1, kBufferBytes, m_pFile);
            if (m_nEnd == 0) {
                if (std::ferror(m_pFile)) {
                    m_strError = std::strerror(errno);
                    return Status::Error;
                }
                return any ? Status::Line : Status::End;
            }
        }
        any = true;
        const char* start = m_pBuffer.get() + m_nPos;
        const std::size_t left = m_nEnd - m_nPos;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', left));
        if (newline == nullptr) {
            line.append(start, left);
            m_nPos = m_nEnd;
            continue;
        }
        line.append(start, static_cast<std::size_t>(newline - start));
        m_nPos += static_cast<std::size_t>(newline - start) + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return Status::Line;
    }
}

void CTextLineReader::Close() {
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    m_nPos = m_nEnd = 0;
}
