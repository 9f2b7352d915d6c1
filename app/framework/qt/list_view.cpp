#include "app/framework/qt/list_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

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
                if (current.isValid() && !m_bShiftHeld) {
                    m_nSelectionMark = current.row();
                }
            });
    connect(pModel, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (m_nSelectionMark >= model()->rowCount()) {
            m_nSelectionMark = -1;
        }
    });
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
            if (m_fnDoubleClick) {
                m_fnDoubleClick();
            }
            break;
        default:
            break;
        }
    }
    return QTableView::eventFilter(pWatched, pEvent);
}

void CListView::keyPressEvent(QKeyEvent* pEvent) {
    m_bShiftHeld = (pEvent->modifiers() & Qt::ShiftModifier) != 0;
    QTableView::keyPressEvent(pEvent);
    m_bShiftHeld = false;
}
