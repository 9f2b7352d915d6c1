// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/qt/list_view.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include "app/framework/list_copy.h"
#include "app/framework/qt/list_model.h"
#include "app/framework/qt/qt_text.h"
#include "app/framework/qt/shell.h"
#include "engine/utf.h"

CListView::CListView(QWidget* pParent) : QTableView(pParent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows can be dragged out, never dropped in.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);

    verticalHeader()->hide();
    // Uniform rows are what keeps a million of them cheap.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    QHeaderView* pHeader = horizontalHeader();
    pHeader->setSectionsClickable(true);
    pHeader->setSortIndicatorShown(false);
    pHeader->setHighlightSections(false);
    pHeader->setStretchLastSection(false);
    pHeader->setSectionsMovable(false);
    pHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pHeader->setSectionResizeMode(QHeaderView::Interactive);

    viewport()->installEventFilter(this);
    SetShowSelectionAlways(false);
}

void CListView::SetShowSelectionAlways(bool bShow) {
    QPalette pal = palette();
    const QPalette active = QPalette();
    if (bShow) {
        pal.setColor(QPalette::Inactive, QPalette::Highlight,
                     active.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     active.color(QPalette::Active, QPalette::HighlightedText));
    } else {
        pal.setColor(QPalette::Inactive, QPalette::Highlight,
                     active.color(QPalette::Inactive, QPalette::Base));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     active.color(QPalette::Inactive, QPalette::Text));
    }
    setPalette(pal);
}

void CListView::setModel(QAbstractItemModel* pModel) {
    QTableView::setModel(pModel);
    m_nSelectionMark = -1;
    if (pModel == nullptr) {
        return;
    }
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && !m_bShiftHeld && !m_bTakingFocus) {
                    m_nSelectionMark = current.row();
                }
            });
    connect(pModel, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (m_nSelectionMark >= model()->rowCount()) {
            m_nSelectionMark = -1;
        }
    });
    connect(pModel, &QAbstractItemModel::headerDataChanged, this, &CListView::NameByHeading);
    connect(pModel, &QAbstractItemModel::columnsInserted, this, &CListView::NameByHeading);
    connect(pModel, &QAbstractItemModel::columnsRemoved, this, &CListView::NameByHeading);
    NameByHeading();
}

void CListView::NameByHeading() {
    // A screen reader names the list as its first column's header reads.
    const QString heading = model()->headerData(0, Qt::Horizontal).toString();
    if (heading != accessibleName()) {
        setAccessibleName(heading);
    }
}

void CListView::SettleGeometry() {
    // Scroll bar ranges follow the rows only once the view has laid them
    // out, and the bars themselves show or hide only on the next layout;
    // both happen later by themselves, but the caller measures now.
    updateGeometries();
    QEvent layout(QEvent::LayoutRequest);
    QApplication::sendEvent(this, &layout);
}

bool CListView::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pWatched == viewport()) {
        switch (pEvent->type()) {
        case QEvent::MouseButtonPress:
            m_bShiftHeld =
                (static_cast<QMouseEvent*>(pEvent)->modifiers() & Qt::ShiftModifier) != 0;
            break;
        case QEvent::MouseButtonRelease:
            m_bShiftHeld = false;
            break;
        case QEvent::MouseButtonDblClick:
            // Only the left button's double-click opens the row.
            if (m_fnDoubleClick && static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton) {
                m_fnDoubleClick();
            }
            break;
        default:
            break;
        }
    }
    return QTableView::eventFilter(pWatched, pEvent);
}

QModelIndex CListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Home and End go to the first and the last row, not along the columns.
    if ((action == MoveHome || action == MoveEnd) && model() != nullptr &&
        model()->rowCount() > 0) {
        const int nColumn = currentIndex().isValid() ? currentIndex().column() : 0;
        return model()->index(action == MoveHome ? 0 : model()->rowCount() - 1, nColumn);
    }
    return QTableView::moveCursor(action, modifiers);
}

QMimeData* CListView::SelectionMimeData() const {
    const auto* pModel = dynamic_cast<const CListRowModel*>(model());
    if (pModel == nullptr || selectionModel() == nullptr) {
        return nullptr;
    }
    RowSpans spans;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        spans.emplace_back(range.top(), range.bottom());
    }
    spans = MergeRowSpans(std::move(spans));
    if (spans.empty()) {
        return nullptr;
    }
    const CopiedRows copy = CopyRows(pModel->Rows(), spans, u"\n");
    auto* pData = new QMimeData;
    // Bytes, not a QString: text/plain carries each name as the file system
    // has it, and a QString would have to replace what is not UTF-8.
    pData->setData(QStringLiteral("text/plain"),
                   QByteArray::fromStdString(FsBytesFromUtf16(copy.strText)));
    if (!copy.arrPaths.empty()) {
        std::string urls;
        for (const std::u16string& path : copy.arrPaths) {
            urls += FileUrlFromPath(CString(path)) + "\r\n";
        }
        pData->setData(QStringLiteral("text/uri-list"), QByteArray::fromStdString(urls));
    }
    return pData;
}

void CListView::startDrag(Qt::DropActions /*supportedActions*/) {
    QMimeData* pData = SelectionMimeData();
    if (pData == nullptr) {
        return;
    }
    auto* pDrag = new QDrag(this);
    pDrag->setMimeData(pData);
    pDrag->exec(Qt::CopyAction, Qt::CopyAction);
}

void CListView::focusInEvent(QFocusEvent* pEvent) {
    // The row the view makes current here is where the focus shows, not a
    // row the user chose.
    m_bTakingFocus = true;
    QTableView::focusInEvent(pEvent);
    m_bTakingFocus = false;
}

void CListView::keyPressEvent(QKeyEvent* pEvent) {
    if (pEvent->matches(QKeySequence::Copy)) {
        if (QMimeData* pData = SelectionMimeData()) {
            QApplication::clipboard()->setMimeData(pData);
        }
        return;
    }
    // Up and Down in a list with nothing selected select the row that shows
    // the focus (the first, on entering the list), not the one past it, as
    // on Win32.
    const QModelIndex focus = currentIndex();
    const bool bVertical = pEvent->key() == Qt::Key_Up || pEvent->key() == Qt::Key_Down;
    if (bVertical && (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        focus.isValid() && !selectionModel()->hasSelection()) {
        selectionModel()->setCurrentIndex(focus, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
        m_nSelectionMark = focus.row();
        return;
    }
    m_bShiftHeld = (pEvent->modifiers() & Qt::ShiftModifier) != 0;
    QTableView::keyPressEvent(pEvent);
    // Space selects the row the focus is on without moving it there, so no
    // change of the current row has set the mark.
    const QModelIndex current = currentIndex();
    if (pEvent->key() == Qt::Key_Space && !m_bShiftHeld && current.isValid() &&
        selectionModel()->isSelected(current)) {
        m_nSelectionMark = current.row();
    }
    m_bShiftHeld = false;
}
