// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// Conversions between the framework's UTF-16 text and QString, unit for unit.
#pragma once

#include <string>
#include <string_view>

#include <QString>

#include "app/framework/text.h"

// Both sides are UTF-16, so each unit is copied as it stands: no decoder
// runs, and a lone surrogate (an undecodable byte of a file name) survives
// the trip both ways.
//
//   Utf16FromQString(QStringFromUtf16(u"a\xDCE9")) == u"a\xDCE9"
inline QString QStringFromUtf16(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

inline std::u16string Utf16FromQString(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.constData()),
                          static_cast<std::size_t>(text.size()));
}

inline QString QStringFromCString(const CString& text) {
    return QStringFromUtf16(text.Std());
}
inline CString CStringFromQString(const QString& text) {
    return CString(Utf16FromQString(text));
}
