// Lets GoogleTest show a CString as its text in failure messages.
#pragma once

#include <ostream>

#include <QString>

#include "app/framework/text.h"

// Found by argument-dependent lookup, so it must sit beside CString in the
// global namespace. Shown as UTF-8; a lone surrogate shows as U+FFFD.
inline void PrintTo(const CString& text, std::ostream* out) {
    *out << '"' << QString::fromUtf16(text.GetString(), text.GetLength()).toStdString() << '"';
}
