/*
 * Serves a dialog's painting from Qt: icons come out of the resources through a cache, sizes from
 * the style or a fixed constant, and drawing goes through a QPainter held by the paint context.
 * LoadIconResource hands out the pointer that DrawIcon later takes, and both sides of the null
 * case fit together: a missing icon is a null handle, which DrawIcon refuses.
 */
#include "app/framework/gdi.h"

#include <map>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QStyle>
#include <QWidget>

#include "app/framework/icon_resource.h"
#include "app/framework/wnd.h"

namespace {

constexpr int kIconSize = 32;

} // namespace

HICON LoadIconResource(UINT id) {
    // Icons are shared and never freed, as resources are on the desktop
    // this program was designed for.
    static std::map<UINT, std::unique_ptr<IconResource>> s_mapIcons;
    auto it = s_mapIcons.find(id);
    // A missing icon is cached too, as a null entry, so its path is checked once. Entries are
    // never erased, which keeps the returned pointers valid.
    if (it == s_mapIcons.end()) {
        const QString path = QStringLiteral(":/icons/%1.ico").arg(id);
        std::unique_ptr<IconResource> pIcon;
        if (QFile::exists(path)) {
            pIcon = std::make_unique<IconResource>(IconResource{QIcon(path)});
        }
        it = s_mapIcons.emplace(id, std::move(pIcon)).first;
    }
    return it->second.get();
}

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
    case SM_CXVSCROLL:
        return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CXICON:
    case SM_CYICON:
        return kIconSize;
    default:
        return 0;
    }
}

CPaintDC::CPaintDC(CWnd* pWnd)
    : m_pWnd(pWnd), m_pPainter(std::make_unique<QPainter>(pWnd->GetSafeHwnd())) {}

CPaintDC::~CPaintDC() = default;

BOOL CPaintDC::DrawIcon(int x, int y, HICON hIcon) {
    // The painter is inactive when it could not begin on the widget.
    if (hIcon == nullptr || !m_pPainter->isActive()) {
        return FALSE;
    }
    hIcon->icon.paint(m_pPainter.get(), x, y, kIconSize, kIconSize);
    return TRUE;
}

void CPaintDC::EraseBackground() {
    if (!m_pPainter->isActive()) {
        return;
    }
    const QWidget* pWidget = m_pWnd->GetSafeHwnd();
    m_pPainter->fillRect(pWidget->rect(), pWidget->palette().window());
}
