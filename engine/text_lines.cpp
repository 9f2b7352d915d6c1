// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "engine/text_lines.h"

#include <cerrno>
#include <cstring>

#include "engine/file_open.h"
#include "engine/utf.h"

namespace {

// Large enough that a line of any length costs few reads.
constexpr std::size_t kBufferBytes = 64 * 1024;

} // namespace

CTextLineReader::~CTextLineReader() {
    Close();
}

// One reader can serve several files in turn: the previous file is closed first, while the buffer
// stays allocated for the next.
bool CTextLineReader::Open(const std::string& path) {
    Close();
    m_strError.clear();
    m_pFile = OpenForReading(path, m_strError);
    return m_pFile != nullptr;
}

bool CTextLineReader::Fill() {
    if (!m_pBuffer) {
        m_pBuffer = std::make_unique<char[]>(kBufferBytes);
    }
    m_nPos = 0;
    // A short read still counts as success, so bytes that arrive before a failure are used first;
    // only a count of 0 makes the callers ask ferror whether it was the end or an error.
    m_nEnd = std::fread(m_pBuffer.get(), 1, kBufferBytes, m_pFile);
    if (m_nEnd == 0 && std::ferror(m_pFile)) {
        m_strError = std::strerror(errno);
    }
    return m_nEnd != 0;
}

bool CTextLineReader::DetectEncoding() {
    m_eEncoding = Encoding::Bytes;
    if (!Fill()) {
        // An empty file is no error: the encoding stays Bytes, and ReadLine's own Fill then leads
        // to End.
        return !std::ferror(m_pFile);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_pBuffer.get());
    // The checks on m_nEnd keep a file shorter than a mark from being compared with bytes that
    // were never read.
    if (m_nEnd >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        m_nPos = 3;
    } else if (m_nEnd >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        m_eEncoding = Encoding::Utf16LittleEndian;
        m_nPos = 2;
    } else if (m_nEnd >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        m_eEncoding = Encoding::Utf16BigEndian;
        m_nPos = 2;
    }
    return true;
}

// After Error, line may hold the part of a byte line read before the failure.
CTextLineReader::Status CTextLineReader::ReadLine(std::string& line) {
    line.clear();
    if (m_pFile == nullptr) {
        m_strError = std::strerror(EBADF);
        return Status::Error;
    }
    if (m_eEncoding == Encoding::Unknown && !DetectEncoding()) {
        return Status::Error;
    }
    if (m_eEncoding != Encoding::Bytes) {
        return ReadUtf16Line(line);
    }
    bool any = false;
    for (;;) {
        if (m_nPos == m_nEnd && !Fill()) {
            if (std::ferror(m_pFile)) {
                return Status::Error;
            }
            // Bytes without a final LF still make a line, but nothing after the last LF does:
            // "a\n" gives "a", then End.
            return any ? Status::Line : Status::End;
        }
        any = true;
        const char* start = m_pBuffer.get() + m_nPos;
        const std::size_t left = m_nEnd - m_nPos;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', left));
        if (newline == nullptr) {
            // No LF in this block: keep what there is and go on in the next, so a line may span
            // any number of blocks.
            line.append(start, left);
            m_nPos = m_nEnd;
            continue;
        }
        line.append(start, static_cast<std::size_t>(newline - start));
        m_nPos += static_cast<std::size_t>(newline - start) + 1;
        // Tested on line rather than the buffer, since CR may have ended the previous block. Only
        // one CR goes: "a\r\r\n" gives "a\r".
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return Status::Line;
    }
}

namespace {

// UTF-8 for the units of a UTF-16 line; what is half of no pair becomes U+FFFD.
std::string Utf8FromUnits(std::u16string& units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        const bool bHigh = c >= 0xD800 && c < 0xDC00;
        const bool bLow = c >= 0xDC00 && c < 0xE000;
        // A whole pair is stepped over together, so its low half is not taken for a lone one: D83D
        // DE00 stays, while DE00 D83D becomes two U+FFFD.
        if (bHigh && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            ++i;
        } else if (bHigh || bLow) {
            units[i] = 0xFFFD;
        }
    }
    return GeneralisedUtf8FromUtf16(units);
}

} // namespace

CTextLineReader::Status CTextLineReader::ReadUtf16Line(std::string& line) {
    const bool bLittle = m_eEncoding == Encoding::Utf16LittleEndian;
    std::u16string units;
    bool any = false;
    for (;;) {
        if (m_nPos == m_nEnd && !Fill()) {
            if (std::ferror(m_pFile)) {
                return Status::Error;
            }
            // The file ended in the middle of a unit: after a little-endian mark, 61 00 62 gives
            // "a" and U+FFFD.
            if (m_nHalfUnit >= 0) {
                m_nHalfUnit = -1;
                units += char16_t{0xFFFD};
            }
            if (!any) {
                return Status::End;
            }
            break;
        }
        any = true;
        const auto byte = static_cast<unsigned char>(m_pBuffer[m_nPos++]);
        if (m_nHalfUnit < 0) {
            m_nHalfUnit = byte;
            continue;
        }
        const auto first = static_cast<unsigned>(m_nHalfUnit);
        const unsigned second = byte;
        m_nHalfUnit = -1;
        // Whole units are compared with LF, never single bytes: little-endian 0A 00 ends the line,
        // but 0A 01 is U+010A and belongs to it.
        const auto unit =
            static_cast<char16_t>(bLittle ? (second << 8) | first : (first << 8) | second);
        if (unit == u'\n') {
            if (!units.empty() && units.back() == u'\r') {
                units.pop_back();
            }
            break;
        }
        units += unit;
    }
    line = Utf8FromUnits(units);
    return Status::Line;
}

void CTextLineReader::Close() {
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    m_nPos = m_nEnd = 0;
    // Unknown makes the first ReadLine after the next Open look for a mark again. The error text
    // is left alone, so it can still be read after closing.
    m_eEncoding = Encoding::Unknown;
    m_nHalfUnit = -1;
}
