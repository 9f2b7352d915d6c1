// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/win32/accessible.h"

#include <array>
#include <oleacc.h>

namespace {

// The system headers declare these without defining them.
constexpr GUID kClsidAccPropServices = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID kIidAccPropServices = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID kPropIdAccName = {
    0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};

// The dialog's thread joins OLE once, as the drag does, and stays.
bool OleReady() {
    static const HRESULT s_hrOle = ::OleInitialize(nullptr);
    return SUCCEEDED(s_hrOle);
}

} // namespace

void NameListByFirstHeading(HWND hList) {
    // Longer headings are cut, as the header itself shows them.
    std::array<wchar_t, 256> heading{};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = heading.data();
    column.cchTextMax = static_cast<int>(heading.size());
    if (::SendMessageW(hList, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column)) == 0) {
        heading[0] = L'\0';
    }
    // A list view shows no window text of its own; where the proxies take
    // the name from it (Wine's do), it is the heading.
    ::SetWindowTextW(hList, heading.data());

    if (!OleReady()) {
        return;
    }
    IAccPropServices* pServices = nullptr;
    if (FAILED(::CoCreateInstance(kClsidAccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                  kIidAccPropServices, reinterpret_cast<void**>(&pServices)))) {
        return;
    }
    // The annotation lasts until the window goes, or the next one replaces it.
    pServices->SetHwndPropStr(hList, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kPropIdAccName,
                              heading.data());
    pServices->Release();
}
