// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/win32/data_object.h"

#include <cstring>
#include <shlobj.h>
#include <utility>

namespace {

HGLOBAL GlobalCopy(const void* pData, std::size_t nBytes) {
    const HGLOBAL hGlobal = ::GlobalAlloc(GMEM_MOVEABLE, nBytes);
    if (hGlobal == nullptr) {
        return nullptr;
    }
    void* pTarget = ::GlobalLock(hGlobal);
    std::memcpy(pTarget, pData, nBytes);
    ::GlobalUnlock(hGlobal);
    return hGlobal;
}

// The formats of rows, in the order a drop target should prefer them.
int FormatsOf(const CopiedRows& rows, FORMATETC* pFormats) {
    int nCount = 0;
    for (const CLIPFORMAT cf : {CLIPFORMAT{CF_HDROP}, CLIPFORMAT{CF_UNICODETEXT}}) {
        if (cf == CF_HDROP && rows.arrPaths.empty()) {
            continue;
        }
        pFormats[nCount++] = FORMATETC{cf, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    }
    return nCount;
}

// QueryInterface of an object with one interface besides IUnknown.
template <class Interface>
HRESULT QueryOne(Interface* pObject, REFIID iid, REFIID riid, void** ppv) {
    if (ppv == nullptr) {
        return E_POINTER;
    }
    if (riid == IID_IUnknown || riid == iid) {
        *ppv = pObject;
        pObject->AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// COM objects go by their own Release, never by a delete through the
// interface, which therefore has no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// One data object of the rows, for a drag.
class CRowsDataObject final : public IDataObject {
public:
    explicit CRowsDataObject(CopiedRows rows) : m_rows(std::move(rows)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return QueryOne<IDataObject>(this, IID_IDataObject, riid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_nRefs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG nRefs = --m_nRefs;
        if (nRefs == 0) {
            delete this;
        }
        return nRefs;
    }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* pFormat, STGMEDIUM* pMedium) override {
        const HRESULT hr = QueryGetData(pFormat);
        if (hr != S_OK) {
            return hr;
        }
        const HGLOBAL hGlobal = RenderRows(m_rows, pFormat->cfFormat);
        if (hGlobal == nullptr) {
            return E_OUTOFMEMORY;
        }
        *pMedium = STGMEDIUM{};
        pMedium->tymed = TYMED_HGLOBAL;
        pMedium->hGlobal = hGlobal;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* pFormat) override {
        if (pFormat == nullptr) {
            return E_INVALIDARG;
        }
        FORMATETC formats[2];
        const int nCount = FormatsOf(m_rows, formats);
        for (int i = 0; i < nCount; ++i) {
            if (pFormat->cfFormat == formats[i].cfFormat) {
                return (pFormat->tymed & TYMED_HGLOBAL) != 0 ? S_OK : DV_E_TYMED;
            }
        }
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pOut) override {
        if (pOut != nullptr) {
            pOut->ptd = nullptr;
        }
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppEnum) override {
        if (dwDirection != DATADIR_GET) {
            return E_NOTIMPL;
        }
        FORMATETC formats[2];
        const int nCount = FormatsOf(m_rows, formats);
        return ::SHCreateStdEnumFmtEtc(static_cast<UINT>(nCount), formats, ppEnum);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    CopiedRows m_rows;
    ULONG m_nRefs = 1;
};

// The source side of a drag: it ends when the left button comes up, and
// Escape cancels it.
class CRowsDropSource final : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        return QueryOne<IDropSource>(this, IID_IDropSource, riid, ppv);
    }
    // It lives on the stack of DragRows, which outlasts the drag.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL bEscapePressed, DWORD grfKeyState) override {
        if (bEscapePressed) {
            return DRAGDROP_S_CANCEL;
        }
        return (grfKeyState & MK_LBUTTON) != 0 ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

#pragma GCC diagnostic pop

DragHook& Hook() {
    static DragHook s_hook;
    return s_hook;
}

} // namespace

HGLOBAL RenderRows(const CopiedRows& rows, CLIPFORMAT cfFormat) {
    if (cfFormat == CF_UNICODETEXT) {
        return GlobalCopy(rows.strText.c_str(), (rows.strText.size() + 1) * sizeof(char16_t));
    }
    if (cfFormat != CF_HDROP || rows.arrPaths.empty()) {
        return nullptr;
    }
    // DROPFILES, then each path with its NUL, then one more NUL.
    std::u16string paths;
    for (const std::u16string& path : rows.arrPaths) {
        paths += path;
        paths += u'\0';
    }
    paths += u'\0';
    std::string block(sizeof(DROPFILES) + paths.size() * sizeof(char16_t), '\0');
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::memcpy(block.data(), &header, sizeof(header));
    std::memcpy(block.data() + sizeof(header), paths.data(), paths.size() * sizeof(char16_t));
    return GlobalCopy(block.data(), block.size());
}

bool CopyRowsToClipboard(HWND hOwner, const CopiedRows& rows) {
    if (!::OpenClipboard(hOwner)) {
        return false;
    }
    ::EmptyClipboard();
    for (const CLIPFORMAT cf : {CLIPFORMAT{CF_UNICODETEXT}, CLIPFORMAT{CF_HDROP}}) {
        if (const HGLOBAL hGlobal = RenderRows(rows, cf)) {
            // The clipboard owns what it took; what it refused is ours.
            if (::SetClipboardData(cf, hGlobal) == nullptr) {
                ::GlobalFree(hGlobal);
            }
        }
    }
    ::CloseClipboard();
    return true;
}

DWORD DragRows(const CopiedRows& rows) {
    auto* pData = new CRowsDataObject(rows);
    DWORD dwEffect = DROPEFFECT_NONE;
    if (Hook()) {
        Hook()(pData);
    } else {
        // OLE is set up on this thread at the first drag, for the rest of the
        // process; a second call only counts.
        static const HRESULT s_hrOle = ::OleInitialize(nullptr);
        if (SUCCEEDED(s_hrOle)) {
            CRowsDropSource source;
            ::DoDragDrop(pData, &source, DROPEFFECT_COPY, &dwEffect);
        }
    }
    pData->Release();
    return dwEffect;
}

void SetDragHookForTesting(DragHook hook) {
    Hook() = std::move(hook);
}
