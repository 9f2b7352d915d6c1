// The widget that shows a CListCtrl: a report view over a CListRowModel.
#pragma once

#include <functional>

#include <QTableView>

// It looks and behaves like a native report list: rows one text line high,
// a clickable header that sorts nothing, no row numbers, the selection
// hidden while the list lacks the focus (unless bShowSelAlways).
//
// The selection mark is the row last made current without Shift (by a
// click, Ctrl+click or a key), -1 when none; a Shift+click extends the
// selection but leaves the mark. A double-click anywhere in the list, on a
// row or on the empty area below the rows, calls the double-click handler.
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

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    std::function<void()> m_fnDoubleClick;
    int m_nSelectionMark = -1;
    bool m_bShiftHeld = false;
};
