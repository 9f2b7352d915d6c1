// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include <algorithm>
#include <vector>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include "app/framework/dialog_access.h"
#include "app/framework/dialog_keys.h"
#include "app/framework/list_ctrl.h"
#include "app/framework/qt/list_view.h"
#include "app/framework/qt/qt_text.h"
#include "app/framework/qt/qt_window.h"
#include "app/framework/toolkit.h"
#include "app/framework/win_app.h"
#include "app/framework/window_place.h"

namespace {

Qt::FocusPolicy FocusPolicyFor(const DialogItemTemplate& item) {
    if (item.kind == ControlKind::Label) {
        return Qt::NoFocus;
    }
    return (item.dwStyle & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus;
}

// A radio button whose tab stop, when it follows the check, sits with the
// checked button of its group alone. Qt hands the stop to whichever button
// of an exclusive group takes the focus, so it is put back after that too.
class CRadioButton : public QRadioButton {
public:
    CRadioButton(const QString& text, bool bTabStopFollowsCheck, QWidget* pParent)
        : QRadioButton(text, pParent), m_bTabStopFollowsCheck(bTabStopFollowsCheck) {
        // The group's unchecking of the others emits toggled too.
        connect(this, &QAbstractButton::toggled, this, &CRadioButton::PlaceTabStop);
    }

protected:
    void focusInEvent(QFocusEvent* pEvent) override {
        QRadioButton::focusInEvent(pEvent);
        const QList<QAbstractButton*> buttons =
            group() != nullptr ? group()->buttons() : QList<QAbstractButton*>{this};
        for (QAbstractButton* pButton : buttons) {
            if (auto* pRadio = dynamic_cast<CRadioButton*>(pButton)) {
                pRadio->PlaceTabStop();
            }
        }
    }

private:
    void PlaceTabStop() {
        if (m_bTabStopFollowsCheck) {
            setFocusPolicy(isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
        }
    }

    bool m_bTabStopFollowsCheck;
};

// A push button that takes the focus when its mnemonic presses it, as the
// dialog manager's buttons do, so that Enter then presses it again.
class CPushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Shortcut && focusPolicy() != Qt::NoFocus) {
            setFocus(Qt::ShortcutFocusReason);
        }
        return QPushButton::event(pEvent);
    }
};

// The Qt side of a CDialog: it builds the template's widgets, turns keys,
// clicks and paint requests into the dialog's events, and moves the focus as
// the dialog's keys ask.
class CQtDialogWindow : public QDialog, public CDialogWindow {
public:
    CQtDialogWindow(CDialogEvents& events, const DialogTemplate& tmpl)
        : m_events(events), m_template(tmpl) {
        Build();
    }

    BOOL Show(HWND /*hParent*/) override {
        if (m_events.Created(HwndFromWidget(this), m_units)) {
            // The first control that takes the tab stop gets the focus.
            for (std::size_t i = 0; i < m_template.items.size(); ++i) {
                const DialogItemTemplate& item = m_template.items[i];
                if ((item.dwStyle & WS_TABSTOP) != 0 && item.nId != IDC_STATIC) {
                    m_arrItems[i]->setFocus(Qt::OtherFocusReason);
                    break;
                }
            }
        }
        show();
        return TRUE;
    }
    // A loop of its own rather than exec(), which also ends when the window
    // is hidden: a dialog hidden while it waits for its work to end runs on
    // until End.
    INT_PTR RunModal(HWND hParent) override {
        setAttribute(Qt::WA_ShowModal, true);
        setResult(0);
        m_bEnded = false;
        Show(hParent);
        if (!m_bEnded) {
            QEventLoop loop;
            m_pModalLoop = &loop;
            loop.exec(QEventLoop::DialogExec);
            m_pModalLoop = nullptr;
        }
        setAttribute(Qt::WA_ShowModal, false);
        return result();
    }
    void End(int nResult) override {
        m_bEnded = true;
        done(nResult);
        if (m_pModalLoop != nullptr) {
            m_pModalLoop->exit();
        }
    }
    HWND ControlOf(int nId) const override { return HwndFromWidget(WidgetOf(nId)); }
    CListView* ListViewOf(int nId) const override {
        return dynamic_cast<CListView*>(WidgetOf(nId));
    }
    UINT GetCheck(int nId) const override {
        const auto* pButton = qobject_cast<QAbstractButton*>(WidgetOf(nId));
        return pButton && pButton->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    }
    void SetCheck(int nId, UINT nCheck) override {
        if (auto* pButton = qobject_cast<QAbstractButton*>(WidgetOf(nId))) {
            pButton->setChecked(nCheck == BST_CHECKED);
        }
    }
    // The widgets paint themselves.
    void PaintDefault() override {}

    // Whatever Qt itself would end the dialog with goes the dialog's way
    // instead; the close box ends up in reject() too, from closeEvent.
    void accept() override { m_events.OK(); }
    void reject() override {
        if (m_bClosing) {
            m_events.Close();
        } else {
            m_events.Cancel();
        }
    }

    // Records the widget made for the template's next control (null for
    // none); the arrow keys of the controls that leave them to the dialog
    // are the dialog's from now on.
    void AddItem(const DialogItemTemplate& item, QWidget* pWidget) {
        m_arrItems.push_back(pWidget);
        if (pWidget != nullptr && !KeepsArrowKeys(item.kind)) {
            pWidget->installEventFilter(this);
        }
    }

    // Puts the window at the template's position (x, y in pixels) on its
    // screen, as PlaceWindow has it. The frame is the window manager's and
    // often known only once the window is shown, so the window is placed
    // again when its frame first turns out to differ from the one it was
    // placed with.
    void PlaceOnScreen(int x, int y) {
        m_ptPlacement = QPoint(x, y);
        m_bAwaitingFrame = true;
        Place();
    }

protected:
    void closeEvent(QCloseEvent* pEvent) override {
        m_bClosing = true;
        QDialog::closeEvent(pEvent);
        m_bClosing = false;
    }
    // The frame is known when the window shows (or, under most window
    // managers, when the window manager first moves the window into it).
    void showEvent(QShowEvent* pEvent) override {
        QDialog::showEvent(pEvent);
        AdjustToFrame();
    }
    void moveEvent(QMoveEvent* pEvent) override {
        QDialog::moveEvent(pEvent);
        AdjustToFrame();
    }
    void resizeEvent(QResizeEvent* pEvent) override {
        QDialog::resizeEvent(pEvent);
        AdjustToFrame();
    }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::KeyPress) {
            const auto* pKey = static_cast<QKeyEvent*>(pEvent);
            const auto it = std::find(m_arrItems.begin(), m_arrItems.end(), pWatched);
            const int nDirection = ArrowDirection(*pKey);
            if (nDirection != 0 && it != m_arrItems.end()) {
                MoveInGroup(static_cast<int>(it - m_arrItems.begin()), nDirection > 0);
                return true;
            }
        }
        return QDialog::eventFilter(pWatched, pEvent);
    }

    void keyPressEvent(QKeyEvent* pEvent) override {
        const bool bPlain = IsPlain(*pEvent);
        if (bPlain && (pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter)) {
            // A push button with the focus takes Enter; anywhere else it
            // ends the dialog.
            auto* pButton = qobject_cast<QPushButton*>(focusWidget());
            if (pButton != nullptr && IsItem(pButton)) {
                pButton->click();
            } else {
                m_events.OK();
            }
        } else if (bPlain && pEvent->key() == Qt::Key_Escape) {
            m_events.Cancel();
        } else if (bPlain && pEvent->key() == Qt::Key_F1) {
            m_events.Command(ID_HELP);
        } else {
            QDialog::keyPressEvent(pEvent);
        }
    }
    void paintEvent(QPaintEvent* pEvent) override {
        if (!m_events.Paint()) {
            QDialog::paintEvent(pEvent);
        }
    }

private:
    static bool IsPlain(const QKeyEvent& key) {
        return key.modifiers() == Qt::NoModifier || key.modifiers() == Qt::KeypadModifier;
    }
    // -1 for Up and Left, 1 for Down and Right, 0 for any other key. Shift
    // and Ctrl change nothing; Alt leaves the key to others.
    static int ArrowDirection(const QKeyEvent& key) {
        if ((key.modifiers() & Qt::AltModifier) != 0) {
            return 0;
        }
        switch (key.key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            return -1;
        case Qt::Key_Down:
        case Qt::Key_Right:
            return 1;
        default:
            return 0;
        }
    }
    bool IsItem(const QWidget* pWidget) const {
        return std::find(m_arrItems.begin(), m_arrItems.end(), pWidget) != m_arrItems.end();
    }

    void MoveInGroup(int nFrom, bool bForward) {
        const auto& items = m_template.items;
        const int nTo = NextInGroup(items, nFrom, bForward, [this](int i) {
            const QWidget* pWidget = m_arrItems[i];
            return pWidget != nullptr && pWidget->isEnabled() && pWidget->isVisibleTo(this) &&
                   pWidget->focusPolicy() != Qt::NoFocus;
        });
        if (nTo == nFrom) {
            return;
        }
        QWidget* pWidget = m_arrItems[nTo];
        // As from Tab: an edit field reached this way has its text selected.
        pWidget->setFocus(bForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        auto* pRadio = qobject_cast<QRadioButton*>(pWidget);
        if (pRadio != nullptr && ChecksItselfOnFocus(items[nTo]) && !pRadio->isChecked()) {
            pRadio->click();
        }
    }

    QSize FrameExtra() const { return frameGeometry().size() - size(); }

    void Place() {
        QScreen* pScreen = screen();
        if (pScreen == nullptr) {
            return;
        }
        const QRect work = pScreen->availableGeometry();
        const QSize frame = frameGeometry().size();
        const CRect placed =
            PlaceWindow(CRect(work.left(), work.top(), work.right() + 1, work.bottom() + 1),
                        frame.width(), frame.height(), m_ptPlacement.x(), m_ptPlacement.y());
        m_szPlacedExtra = FrameExtra();
        // For a window, move() places the outer corner, frame included; it
        // also tells the window manager that the program chose the place.
        move(placed.left, placed.top);
    }

    void AdjustToFrame() {
        if (!m_bAwaitingFrame || !isVisible() || FrameExtra() == m_szPlacedExtra) {
            return;
        }
        // Once, and only for the frame's arrival: where the user moves the
        // window afterwards is theirs.
        m_bAwaitingFrame = false;
        Place();
    }

    // The widget of control nId (not IDC_STATIC), or null.
    QWidget* WidgetOf(int nId) const {
        if (nId == IDC_STATIC) {
            return nullptr;
        }
        for (std::size_t i = 0; i < m_template.items.size(); ++i) {
            if (m_template.items[i].nId == nId) {
                return m_arrItems[i];
            }
        }
        return nullptr;
    }

    void Build();

    CDialogEvents& m_events;
    const DialogTemplate& m_template;
    CDialogUnits m_units;
    // The widgets of the template's controls, by index; null for none.
    std::vector<QWidget*> m_arrItems;
    QPoint m_ptPlacement;
    QSize m_szPlacedExtra;
    bool m_bAwaitingFrame = false;
    // Within closeEvent: the close box or Alt+F4, not Escape.
    bool m_bClosing = false;
    // RunModal's loop while it runs, and whether End came.
    QEventLoop* m_pModalLoop = nullptr;
    bool m_bEnded = false;
};

void CQtDialogWindow::Build() {
    QDialog* pWindow = this;

    // The desktop's UI font stands for the template's dialog font.
    const QFontMetrics metrics(font());
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_units = {(metrics.horizontalAdvance(alphabet) + 26) / 52, metrics.height()};

    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((m_template.dwStyle & WS_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if ((m_template.dwStyle & WS_MINIMIZEBOX) != 0) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if ((m_template.dwStyle & WS_MAXIMIZEBOX) != 0) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    pWindow->setWindowFlags(flags);
    pWindow->setWindowTitle(QStringFromUtf16(m_template.pszCaption));
    pWindow->setFixedSize(m_units.X(m_template.cx), m_units.Y(m_template.cy));
    PlaceOnScreen(m_units.X(m_template.x), m_units.Y(m_template.y));

    QWidget* pPreviousFocusable = nullptr;
    QButtonGroup* pRadioGroup = nullptr;
    std::vector<QWidget*> arrWidgets;
    for (const DialogItemTemplate& item : m_template.items) {
        const QString text = QStringFromUtf16(item.pszText);
        QWidget* pWidget = nullptr;
        if (item.kind != ControlKind::RadioButton) {
            pRadioGroup = nullptr;
        }
        switch (item.kind) {
        case ControlKind::Label: {
            auto* pLabel = new QLabel(text, pWindow);
            pLabel->setTextFormat(Qt::PlainText);
            const bool bRight =
                (item.dwExStyle & WS_EX_RIGHT) != 0 || (item.dwStyle & SS_RIGHT) != 0;
            pLabel->setAlignment((bRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
            pWidget = pLabel;
            break;
        }
        case ControlKind::Edit: {
            auto* pEdit = new QLineEdit(text, pWindow);
            pEdit->setFrame((item.dwStyle & WS_BORDER) != 0);
            pWidget = pEdit;
            break;
        }
        case ControlKind::CheckBox:
            pWidget = new QCheckBox(text, pWindow);
            break;
        case ControlKind::RadioButton: {
            auto* pRadio = new CRadioButton(text, TabStopFollowsCheck(item), pWindow);
            // Consecutive radio buttons form one group, whatever else
            // shares their parent.
            if (pRadioGroup == nullptr) {
                pRadioGroup = new QButtonGroup(pWindow);
            }
            pRadioGroup->addButton(pRadio);
            pWidget = pRadio;
            break;
        }
        case ControlKind::PushButton: {
            auto* pButton = new CPushButton(text, pWindow);
            // A dialog's push buttons are not defaults unless the template
            // says so; the dialog decides what Enter does.
            pButton->setAutoDefault(false);
            pButton->setDefault((item.dwStyle & BS_DEFPUSHBUTTON) != 0);
            pWidget = pButton;
            break;
        }
        case ControlKind::ListView: {
            auto* pView = new CListView(pWindow);
            pView->setFrameShape((item.dwStyle & WS_BORDER) != 0 ? QFrame::StyledPanel
                                                                 : QFrame::NoFrame);
            pView->SetShowSelectionAlways((item.dwStyle & LVS_SHOWSELALWAYS) != 0);
            pView->setSelectionMode((item.dwStyle & LVS_SINGLESEL) != 0
                                        ? QAbstractItemView::SingleSelection
                                        : QAbstractItemView::ExtendedSelection);
            pView->horizontalHeader()->setSectionsClickable((item.dwStyle & LVS_NOSORTHEADER) == 0);
            const int nId = item.nId;
            pView->SetDoubleClickHandler([this, nId] { m_events.Notify(nId, NM_DBLCLK); });
            pWidget = pView;
            break;
        }
        }
        pWidget->setGeometry(m_units.X(item.x), m_units.Y(item.y), m_units.X(item.cx),
                             m_units.Y(item.cy));
        pWidget->setFocusPolicy(FocusPolicyFor(item));
        if (auto* pButton = qobject_cast<QAbstractButton*>(pWidget)) {
            const int nId = item.nId;
            QObject::connect(pButton, &QAbstractButton::clicked, pWindow,
                             [this, nId] { m_events.Clicked(nId); });
        }
        // Every control that can hold the focus keeps its template place in
        // the chain, not just the tab stops: Tab from a radio button that
        // the arrows reached goes on to the control after it.
        if (pWidget->focusPolicy() != Qt::NoFocus) {
            if (pPreviousFocusable) {
                QWidget::setTabOrder(pPreviousFocusable, pWidget);
            }
            pPreviousFocusable = pWidget;
        }
        AddItem(item, pWidget);
        arrWidgets.push_back(pWidget);
        // Its label names an edit field for a screen reader, and relates
        // the two (label-for, labelled-by).
        if (const int nLabel = NamingLabel(m_template.items, arrWidgets.size() - 1); nLabel >= 0) {
            static_cast<QLabel*>(arrWidgets[nLabel])->setBuddy(pWidget);
        }
    }
}

} // namespace

std::unique_ptr<CDialogWindow> MakeDialogWindow(CDialogEvents& events, const DialogTemplate& tmpl) {
    return std::make_unique<CQtDialogWindow>(events, tmpl);
}
