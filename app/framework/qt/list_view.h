// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The widget that shows a CListCtrl: a report view over a CListRowModel.
#pragma once

#include <functional>

#include <QTableView>

class QMimeData;

// The role under which the view's model gives a cell's text as stored,
// unchanged by how it is shown.
inline constexpr int kStoredTextRole = Qt::UserRole;

// It looks and behaves like a native report list: rows one text line high,
// a clickable header that sorts nothing, no row numbers, the selection
// hidden while the list lacks the focus (unless bShowSelAlways). A screen
// reader names it by its first column's heading.
//
// The selection mark is the row last made current without Shift (by a
// click, Ctrl+click or a key), -1 when none; a Shift+click extends the
// selection but leaves the mark. Taking the focus shows it on the first row
// of a list with no current row, and leaves the mark as it was; Space then
// selects that row and makes it the mark. A double-click anywhere in the
// list, on a row or on the empty area below the rows, calls the double-click handler.
//
// The keys are a report list's: Home and End select the first and the last
// row, Page Up and Page Down move by a page, Shift with any of them extends
// the selection from the mark and Ctrl moves without selecting; Ctrl+A
// selects every row. Ctrl+C copies the selected rows, and dragging them out
// of the list offers the same data (see SelectionMimeData).
class CListView : public QTableView {
public:
    explicit CListView(QWidget* pParent);

    void SetShowSelectionAlways(bool bShow);
    void SetDoubleClickHandler(std::function<void()> handler) {
        m_fnDoubleClick = std::move(handler);
    }
    int SelectionMark() const { return m_nSelectionMark; }
    void SetSelectionMark(int nRow) { m_nSelectionMark = nRow; }

    // Brings the scroll bars up to date with the rows now in the model, so
    // that the viewport's size is the one the user will see.
    void SettleGeometry();

    void setModel(QAbstractItemModel* pModel) override;

    // The selected rows in list order, each once, however they were
    // selected, as the clipboard and a drag carry them:
    //
    //   text/plain     each row's columns joined by a tab, each row ended
    //                  by a newline, in the bytes the file system has for
    //                  them: a name's undecodable bytes come out as they
    //                  are, not as a replacement character
    //   text/uri-list  when every row is an absolute path: one file URL
    //                  of the path's exact bytes per row, each ended by
    //                  CR LF
    //
    // Null when nothing is selected.
    QMimeData* SelectionMimeData() const;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void startDrag(Qt::DropActions supportedActions) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    // The accessible name follows the first column's heading.
    void NameByHeading();

    std::function<void()> m_fnDoubleClick;
    int m_nSelectionMark = -1;
    bool m_bShiftHeld = false;
    bool m_bTakingFocus = false;
};
