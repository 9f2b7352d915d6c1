// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/gdi.h"

#include <map>

#include "app/framework/win32/icons.h"

namespace {

// Loads each icon resource in its big and small size, remembers the pair by resource id, and
// brackets a window's painting between BeginPaint and EndPaint. LoadIconResource fills the shared
// map and hands out the big handle; SmallIconFor later searches the map by that handle, so it can
// only find icons loaded this way. CPaintDC holds its device context from constructor to
// destructor, and its drawing methods do nothing without one.
struct IconPair {
    HICON hBig;
    HICON hSmall;
};

// Shared icons (LR_SHARED) belong to the system and are never destroyed.
std::map<UINT, IconPair>& LoadedIcons() {
    static std::map<UINT, IconPair> s_mapIcons;
    return s_mapIcons;
}

HICON LoadSharedIcon(UINT id, int nMetricX, int nMetricY) {
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                           IMAGE_ICON, ::GetSystemMetrics(nMetricX),
                                           ::GetSystemMetrics(nMetricY), LR_SHARED));
}

} // namespace

int GetSystemMetrics(SystemMetric nIndex) {
    return ::GetSystemMetrics(static_cast<int>(nIndex));
}

HICON LoadIconResource(UINT id) {
    auto it = LoadedIcons().find(id);
    if (it == LoadedIcons().end()) {
        // A failed load is stored too: its null handle is returned for that id from then on,
        // without another try.
        const IconPair icons{LoadSharedIcon(id, SM_CXICON, SM_CYICON),
                             LoadSharedIcon(id, SM_CXSMICON, SM_CYSMICON)};
        it = LoadedIcons().emplace(id, icons).first;
    }
    return it->second.hBig;
}

HICON SmallIconFor(HICON hIcon) {
    for (const auto& [id, icons] : LoadedIcons()) {
        // Null is ruled out first because a failed load leaves a null hBig in the map, which would
        // otherwise match.
        if (hIcon != nullptr && icons.hBig == hIcon && icons.hSmall != nullptr) {
            return icons.hSmall;
        }
    }
    return hIcon;
}

struct CPaintDC::Painter {
    HWND hWnd = nullptr;
    PAINTSTRUCT paint{};
    HDC hDC = nullptr;
};

CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd), m_pPainter(std::make_unique<Painter>()) {
    m_pPainter->hWnd = pWnd->GetSafeHwnd();
    // Without a window hDC stays null, and the destructor then skips EndPaint.
    if (m_pPainter->hWnd) {
        m_pPainter->hDC = ::BeginPaint(m_pPainter->hWnd, &m_pPainter->paint);
    }
}

CPaintDC::~CPaintDC() {
    if (m_pPainter->hDC) {
        ::EndPaint(m_pPainter->hWnd, &m_pPainter->paint);
    }
}

WPARAM CPaintDC::GetSafeHdc() const {
    return reinterpret_cast<WPARAM>(m_pPainter->hDC);
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON hIcon) {
    if (hIcon == nullptr || m_pPainter->hDC == nullptr) {
        return FALSE;
    }
    return ::DrawIcon(m_pPainter->hDC, x, y, hIcon);
}

void CPaintDC::EraseBackground() {
    RECT rect{};
    // The system owns this brush, so it is not deleted here.
    if (m_pPainter->hDC && ::GetClientRect(m_pPainter->hWnd, &rect)) {
        ::FillRect(m_pPainter->hDC, &rect, ::GetSysColorBrush(COLOR_3DFACE));
    }
}
