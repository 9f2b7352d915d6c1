// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The conversions between bytes and UTF-16: arbitrary bytes survive the file
// name round trip exactly, both decoders agree with the strict model, and
// encoding arbitrary units agrees with the model's inverse.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/utf.h"
#include "fuzz/reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string_view noUnits;

    const std::u16string name = Utf16FromFsBytes(bytes);
    fuzzref::Expect(name == fuzzref::ReferenceDecode(bytes, fuzzref::ByteEscape::Surrogate),
                    "Utf16FromFsBytes vs model", name);
    fuzzref::Expect(FsBytesFromUtf16(name) == bytes, "file name round trip", name);
    std::string appended = "prefix/";
    AppendFsBytes(appended, name);
    fuzzref::Expect(appended.compare(0, 7, "prefix/") == 0 && appended.substr(7) == bytes,
                    "AppendFsBytes keeps what was there", name);

    const std::u16string text = Utf16FromTextBytes(bytes);
    fuzzref::Expect(text == fuzzref::ReferenceDecode(bytes, fuzzref::ByteEscape::SameValue),
                    "Utf16FromTextBytes vs model", text);

    // The same bytes read as UTF-16 units, lone surrogates and all.
    const std::u16string units = fuzzref::UnitsFromBytes(data, size);
    const std::string encoded = FsBytesFromUtf16(units);
    fuzzref::Expect(encoded == fuzzref::ReferenceEncode(units), "FsBytesFromUtf16 vs model", units);
    if (fuzzref::IsWellFormedUtf16(units))
        fuzzref::Expect(Utf16FromFsBytes(encoded) == units, "UTF-16 round trip", units, noUnits);
    return 0;
}
