// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// CListCtrl: the report list of a dialog, over a model that stores rows compactly.
#pragma once

#include <memory>
#include <string_view>

#include "app/framework/toolkit.h"
#include "app/framework/wnd.h"

// The list's store and view are its toolkit's (toolkit.h: CListRowModel,
// CListView).
class CListRows;

inline constexpr int LVCFMT_LEFT = 0x0000;

inline constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;

inline constexpr UINT LVM_GETSELECTIONMARK = 0x1042;

inline constexpr UINT HDI_TEXT = 0x0002;

// A header item as the header control exchanges it: GetItem copies at most
// cchTextMax - 1 units of the text into pszText and ends it with a NUL.
struct HDITEM {
    UINT mask = 0;
    char16_t* pszText = nullptr;
    int cchTextMax = 0;
};

// The header of a CListCtrl; its items are the list's columns.
class CHeaderCtrl {
public:
    explicit CHeaderCtrl(CListRowModel& model) : m_model(model) {}
    int GetItemCount() const;
    // Only HDI_TEXT is exchanged. FALSE for a position that is no column.
    BOOL GetItem(int nPos, HDITEM* pItem) const;
    BOOL SetItem(int nPos, const HDITEM* pItem);

private:
    // The rows as every toolkit keeps them, for what only reads them.
    const CListRows& Rows() const;
    // The toolkit's part of SetItem, for a column that exists.
    void SetHeading(int nPos, std::u16string_view heading);

    CListRowModel& m_model;
};

// The list keeps its own copies of the row texts. Rows are addressed by
// index; an index outside the rows reads as "" and writes nothing:
//
//   list.InsertItem(99, u"a");   // appends: returns 0 in an empty list
//   list.GetItemText(5, 0);      // "" (no such row)
//   list.DeleteColumn(3);        // FALSE, nothing changes
//
// Appending is cheap: rows added in a burst reach the view in one step, the
// next time the view asks or the event loop runs, so a million rows insert
// without a signal per row.
class CListCtrl : public CWnd {
public:
    CListCtrl();
    ~CListCtrl() override;

    // Binds the list to the view the framework created for it; done by
    // DDX_Control on the first data exchange.
    void AttachView(CListView* pView);

    // Inserts column nCol (clamped to 0..count) with the given header;
    // returns its index, or -1 when nCol is negative.
    int InsertColumn(int nCol, const char16_t* pszHeading, int nFormat = LVCFMT_LEFT,
                     int nWidth = -1);
    // Column 0 holds the rows themselves and is never deleted.
    BOOL DeleteColumn(int nCol);
    int GetColumnCount() const;
    BOOL SetColumnWidth(int nCol, int cx);
    int GetColumnWidth(int nCol) const;
    CHeaderCtrl* GetHeaderCtrl() { return &m_header; }

    // Inserts a row whose column 0 is the text; an index past the end
    // appends. Returns the row's index, or -1 when nItem is negative. A
    // CString's text is taken whole, NULs included.
    int InsertItem(int nItem, const char16_t* pszText);
    int InsertItem(int nItem, const CString& text);
    int InsertItem(int nItem, std::u16string_view text);
    BOOL SetItemText(int nItem, int nSubItem, const char16_t* pszText);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemCount() const;
    BOOL DeleteAllItems();

    // The row the selection is anchored at: the row last clicked (or moved
    // to) without Shift, -1 when there is none.
    int GetSelectionMark() const;

    // LVS_EX_FULLROWSELECT and LVS_EX_GRIDLINES; returns the previous set.
    DWORD SetExtendedStyle(DWORD dwExStyle);
    DWORD GetExtendedStyle() const { return m_dwExStyle; }

    // Inside the border and the scroll bars, header included.
    void GetClientRect(CRect* pRect) const override;

    // The rows as every toolkit keeps them, for what only reads them.
    const CListRows& Rows() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The toolkit's part of the operations above, called once their
    // arguments are checked: nCol and nItem are in range, a view is attached
    // where one is needed.
    void InsertColumnAt(int nCol, std::u16string_view heading, int nFormat, int nWidth);
    void DeleteColumnAt(int nCol);
    BOOL SetViewColumnWidth(int nCol, int cx);
    int ViewColumnWidth(int nCol) const;
    void InsertItemAt(int nItem, std::u16string_view text);
    void SetItemTextAt(int nItem, int nSubItem, std::u16string_view text);
    // Whether column nCol exists.
    bool IsColumn(int nCol) const;
    // Whether row nItem and column nSubItem both exist.
    bool IsCell(int nItem, int nSubItem) const;
    void SettleView() const;

    std::unique_ptr<CListRowModel> m_pModel;
    CListView* m_pView = nullptr;
    CHeaderCtrl m_header;
    DWORD m_dwExStyle = 0;
};
