// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/gdi.h"

#include <map>

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QWidget>

#include "app/framework/qt/icon_resource.h"
#include "app/framework/qt/qt_window.h"
#include "app/framework/wnd.h"

namespace {

constexpr int kIconSize = 32;

int TransparentPixels(const QImage& image) {
    int nCount = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            nCount += qAlpha(image.pixel(x, y)) == 0;
        }
    }
    return nCount;
}

// Builds the icon from the images of an .ico file, one per size. Qt's ico
// reader drops the transparency mask of true-colour images, which would then
// win as the deepest of their size and paint on a black square; so of the
// images of one size the one that kept the most transparency is used (our
// palette images hold the same artwork).
QIcon IconFromIcoFile(const QString& path) {
    QImageReader reader(path);
    std::map<int, std::pair<QImage, int>> mapBest;
    QImage image;
    while (reader.read(&image)) {
        const int nTransparent = TransparentPixels(image);
        auto [it, bNew] = mapBest.try_emplace(image.width(), image, nTransparent);
        if (!bNew && nTransparent > it->second.second) {
            it->second = {image, nTransparent};
        }
        if (!reader.jumpToNextImage()) {
            break;
        }
    }
    QIcon icon;
    for (const auto& [nSize, best] : mapBest) {
        icon.addPixmap(QPixmap::fromImage(best.first));
    }
    return icon;
}

} // namespace

HICON LoadIconResource(UINT id) {
    // Icons are shared and never freed, as resources are on the desktop
    // this program was designed for.
    static std::map<UINT, std::unique_ptr<HICON__>> s_mapIcons;
    auto it = s_mapIcons.find(id);
    if (it == s_mapIcons.end()) {
        const QString path = QStringLiteral(":/icons/%1.ico").arg(id);
        std::unique_ptr<HICON__> pIcon;
        if (QFile::exists(path)) {
            pIcon = std::make_unique<HICON__>(HICON__{IconFromIcoFile(path)});
        }
        it = s_mapIcons.emplace(id, std::move(pIcon)).first;
    }
    return it->second.get();
}

int GetSystemMetrics(SystemMetric nIndex) {
    switch (nIndex) {
    case SM_CXVSCROLL:
        return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CXICON:
    case SM_CYICON:
        return kIconSize;
    }
    return 0;
}

struct CPaintDC::Painter {
    explicit Painter(QWidget* pWidget) : painter(pWidget) {}
    QPainter painter;
};

CPaintDC::CPaintDC(CWnd* pWnd)
    : m_pWnd(pWnd), m_pPainter(std::make_unique<Painter>(WidgetFromHwnd(pWnd->GetSafeHwnd()))) {}

CPaintDC::~CPaintDC() = default;

WPARAM CPaintDC::GetSafeHdc() const {
    // The widgets' WM_ICONERASEBKGND knows a paint context by its address.
    return reinterpret_cast<WPARAM>(this);
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON hIcon) {
    if (hIcon == nullptr || !m_pPainter->painter.isActive()) {
        return FALSE;
    }
    hIcon->icon.paint(&m_pPainter->painter, x, y, kIconSize, kIconSize);
    return TRUE;
}

void CPaintDC::EraseBackground() {
    if (!m_pPainter->painter.isActive()) {
        return;
    }
    const QWidget* pWidget = WidgetFromHwnd(m_pWnd->GetSafeHwnd());
    m_pPainter->painter.fillRect(pWidget->rect(), pWidget->palette().window());
}
