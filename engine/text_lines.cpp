#include "engine/text_lines.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

CTextLineReader::~CTextLineReader() {
    Close();
}

bool CTextLineReader::Open(const std::string& path) {
    Close();
    m_strError.clear();
    // fopen accepts a directory for reading, and only the first read fails.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        m_strError = std::strerror(EISDIR);
        return false;
    }
    m_pFile = std::fopen(path.c_str(), "rb");
    if (m_pFile == nullptr) {
        m_strError = std::strerror(errno);
        return false;
    }
    return true;
}

CTextLineReader::Status CTextLineReader::ReadLine(std::string& line) {
    line.clear();
    if (m_pFile == nullptr) {
        m_strError = std::strerror(EBADF);
        return Status::Error;
    }
    bool any = false;
    for (;;) {
        int c = std::getc(m_pFile);
        if (c == EOF) {
            if (std::ferror(m_pFile)) {
                m_strError = std::strerror(errno);
                return Status::Error;
            }
            return any ? Status::Line : Status::End;
        }
        any = true;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return Status::Line;
        }
        line.push_back(static_cast<char>(c));
    }
}

void CTextLineReader::Close() {
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
}
