// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The report list as the user handles it: its keys, what Ctrl+C and a drag
// carry, and how hostile texts show while staying exact.
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QHelpEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTextDocument>

#include "app/framework/display_text.h"
#include "app/framework/list_ctrl.h"
#include "app/framework/qt/list_view.h"
#include "app/framework/qt/qt_text.h"
#include "engine/utf.h"
#include "tests/framework/invisible_names.h"
#include "tests/framework/list_fixture.h"
#include "tests/framework/print_text.h"
#include "tests/support/fixture.h"

namespace {

// Drives the list control and its attached view with synthetic key, mouse and help events, then
// compares the selection in the view, the selection mark in the control, and the text or MIME data
// that leaves the list. Rows go in through m_list and come back two ways: GetItemText gives the
// stored text, Shown gives what the view's model displays. The rows have to pass through the event
// loop before the view can be clicked or queried, which is why the tests add them with Fill. Keys
// go to the view itself, mouse and help events to its viewport.
class ListViewTest : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        QApplication::setActiveWindow(m_pParent.get());
        m_pView->setFocus();
    }

    // Each row goes in at the current count, so the order is kept and repeated calls add to what
    // is there. Tests that call this once per table entry rely on that: list row i is then entry
    // i. A test that wants a fresh list calls DeleteAllItems first.
    void Fill(const std::vector<std::u16string>& rows) {
        for (const std::u16string& row : rows) {
            m_list.InsertItem(m_list.GetItemCount(), row.c_str());
        }
        // The rows reach the view from the event loop.
        QApplication::processEvents();
    }
    void FillNumbered(int nRows) {
        std::vector<std::u16string> rows;
        for (int i = 0; i < nRows; ++i) {
            std::u16string row = u"r";
            row += Utf16FromFsBytes(std::to_string(i));
            rows.push_back(row);
        }
        Fill(rows);
    }
    // The point is in viewport coordinates, and for a row scrolled out of sight it lies outside
    // the viewport. ClickRow therefore scrolls first and asks for the centre afterwards.
    QPoint RowCenter(int nRow) const {
        return m_pView->visualRect(m_pView->model()->index(nRow, 0)).center();
    }
    void ClickRow(int nRow, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        m_pView->scrollTo(m_pView->model()->index(nRow, 0));
        QTest::mouseClick(m_pView->viewport(), Qt::LeftButton, modifiers, RowCenter(nRow));
    }
    // A set, because the selection model reports one index per selected cell: a row with two
    // columns would otherwise count twice, and the order of the indexes would matter.
    std::set<int> SelectedRows() const {
        std::set<int> rows;
        for (const QModelIndex& index : m_pView->selectionModel()->selectedIndexes()) {
            rows.insert(index.row());
        }
        return rows;
    }
    // Both ends are included, so Range(5, 99) holds 95 rows; nFirst above nLast gives an empty
    // set.
    static std::set<int> Range(int nFirst, int nLast) {
        std::set<int> rows;
        for (int i = nFirst; i <= nLast; ++i) {
            rows.insert(i);
        }
        return rows;
    }
    QString Shown(int nRow, int nRole = Qt::DisplayRole) const {
        return m_pView->model()->index(nRow, 0).data(nRole).toString();
    }
};

TEST_F(ListViewTest, HomeEndAndCtrlASelectAsAReportListDoes) {
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::set<int> selected;
        int nCurrent;
        // The mark is the row a Shift selection extends from, so the Shift cases leave it at 5
        // while the current row moves. Ctrl+End takes it along to 99 although row 5 stays the
        // selected one.
        int nMark;
    };
    const Row rows[] = {
        {"Home selects the first row", Qt::Key_Home, {}, {0}, 0, 0},
        {"End selects the last row", Qt::Key_End, {}, {99}, 99, 99},
        {"Shift+Home extends to the first", Qt::Key_Home, Qt::ShiftModifier, Range(0, 5), 0, 5},
        {"Shift+End extends to the last", Qt::Key_End, Qt::ShiftModifier, Range(5, 99), 99, 5},
        {"Ctrl+End moves without selecting", Qt::Key_End, Qt::ControlModifier, {5}, 99, 99},
        {"Ctrl+A selects all", Qt::Key_A, Qt::ControlModifier, Range(0, 99), 5, 5},
    };
    FillNumbered(100);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A plain click puts selection, current row and mark back on row 5, whatever the case
        // before left, so the cases do not depend on their order.
        ClickRow(5);
        ASSERT_EQ(SelectedRows(), std::set<int>{5});
        QTest::keyClick(m_pView, row.key, row.modifiers);
        EXPECT_EQ(SelectedRows(), row.selected);
        EXPECT_EQ(m_pView->currentIndex().row(), row.nCurrent);
        EXPECT_EQ(m_list.GetSelectionMark(), row.nMark);
    }
}

// Tabbing into the list shows the focus on its first row, but the user has
// chosen no row: a double-click on the empty area must open nothing.
TEST_F(ListViewTest, TakingTheFocusSetsNoSelectionMark) {
    auto* pOther = new QWidget(m_pParent.get());
    pOther->setFocusPolicy(Qt::StrongFocus);
    // A child added to a parent that is already on screen stays hidden until it is shown, and a
    // hidden widget cannot take the focus away from the list.
    pOther->show();
    FillNumbered(10);
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason}) {
        SCOPED_TRACE(reason);
        pOther->setFocus(Qt::TabFocusReason);
        m_pView->setFocus(reason);
        ASSERT_TRUE(m_pView->hasFocus());
        // Still -1 after the focus has arrived from either direction: the current row may be set
        // for the focus to show on, but the mark must wait for a key or click that chooses a row.
        EXPECT_EQ(m_list.GetSelectionMark(), -1);
        EXPECT_TRUE(SelectedRows().empty());
    }
    QTest::keyClick(m_pView, Qt::Key_Space);
    EXPECT_EQ(SelectedRows(), std::set<int>{0});
    EXPECT_EQ(m_list.GetSelectionMark(), 0) << "Space chooses the row the focus is on";

    ClickRow(3);
    pOther->setFocus(Qt::TabFocusReason);
    m_pView->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(m_list.GetSelectionMark(), 3) << "coming back keeps the row chosen";
}

// Entering a list with nothing selected, Up or Down selects the row that
// shows the focus, not its neighbour; the next press moves on from there.
TEST_F(ListViewTest, UpOrDownFirstSelectsTheRowThatShowsTheFocus) {
    auto* pOther = new QWidget(m_pParent.get());
    pOther->setFocusPolicy(Qt::StrongFocus);
    pOther->show();
    FillNumbered(10);
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
        SCOPED_TRACE(key);
        // Clearing the selection leaves the current row alone, so the second pass again starts
        // with a row that shows the focus and nothing selected.
        m_pView->clearSelection();
        pOther->setFocus(Qt::TabFocusReason);
        m_pView->setFocus(Qt::BacktabFocusReason);
        QTest::keyClick(m_pView, key);
        EXPECT_EQ(SelectedRows(), std::set<int>{0});
        EXPECT_EQ(m_list.GetSelectionMark(), 0);
    }
    // Row 0 is selected by now, so this press is an ordinary move to row 1.
    QTest::keyClick(m_pView, Qt::Key_Down);
    EXPECT_EQ(SelectedRows(), std::set<int>{1});
}

TEST_F(ListViewTest, PageKeysMoveTheSelectionByAPage) {
    FillNumbered(100);
    // Integer division counts whole rows only; a row partly visible at the bottom is left out. The
    // checks below allow for that with a margin: for a page of 10, the first Page Down may end on
    // row 9, 10 or 11.
    const int nPage = m_pView->viewport()->height() / m_pView->rowHeight(0);
    ASSERT_GT(nPage, 3);
    ClickRow(0);
    QTest::keyClick(m_pView, Qt::Key_PageDown);
    const int nDown = m_pView->currentIndex().row();
    EXPECT_GE(nDown, nPage - 1);
    EXPECT_LE(nDown, nPage + 1);
    EXPECT_EQ(SelectedRows(), std::set<int>{nDown});
    EXPECT_EQ(m_list.GetSelectionMark(), nDown);

    QTest::keyClick(m_pView, Qt::Key_PageDown, Qt::ShiftModifier);
    const int nFurther = m_pView->currentIndex().row();
    // The current row has to move on by nearly a page again: with a page of 10 and nDown at 9, it
    // must be past row 17.
    EXPECT_GT(nFurther, nDown + nPage - 2);
    EXPECT_EQ(SelectedRows(), Range(nDown, nFurther));
    EXPECT_EQ(m_list.GetSelectionMark(), nDown) << "Shift keeps the mark";

    // The first plain Page Up also drops the range Shift had built. Two pages up undo the two
    // pages down, and the top of the list stops the move at row 0.
    QTest::keyClick(m_pView, Qt::Key_PageUp);
    QTest::keyClick(m_pView, Qt::Key_PageUp);
    EXPECT_EQ(SelectedRows(), std::set<int>{0});

    // An empty list takes the keys and nothing happens.
    m_list.DeleteAllItems();
    for (const Qt::Key key : {Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown}) {
        QTest::keyClick(m_pView, key);
    }
    EXPECT_TRUE(SelectedRows().empty());
    // The mark must not name a row that is gone, and a key pressed in the empty list must not set
    // a new one.
    EXPECT_EQ(m_list.GetSelectionMark(), -1);
}

TEST_F(ListViewTest, CtrlCCopiesTheSelectedRowsInListOrder) {
    struct Row {
        const char* name;
        std::vector<std::u16string> rows;
        std::vector<int> clicks; // the first plain, the others with Ctrl
        // Bytes, not UTF-16: the unit 0xDCE9 stands for the undecodable byte E9 and has to leave
        // the list as that one byte, while U+00E9 leaves as the two bytes C3 A9.
        std::string text;
        // No value means the clipboard must not offer text/uri-list at all. One bare name is
        // enough for that: in the last case /t/b is a full path, yet no URL is offered for it
        // either.
        std::optional<std::string> uris;
    };
    const std::vector<Row> rows = {
        {"full paths, picked out of order",
         {u"/t/a", u"/t/b c", u"/t/d"},
         {2, 0},
         "/t/a\n/t/d\n",
         "file:///t/a\r\nfile:///t/d\r\n"},
        {"an undecodable byte comes out as itself",
         {u"/t/caf\xDCE9", u"/t/caf\u00E9"},
         {0, 1},
         "/t/caf\xE9\n/t/caf\xC3\xA9\n",
         "file:///t/caf%E9\r\nfile:///t/caf%C3%A9\r\n"},
        {"a newline stays in the text and is encoded in the URL",
         {u"/t/a\nb"},
         {0},
         "/t/a\nb\n",
         "file:///t/a%0Ab\r\n"},
        {"bare names are text only", {u"a", u"/t/b"}, {0, 1}, "a\n/t/b\n", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_list.DeleteAllItems();
        Fill(row.rows);
        for (std::size_t i = 0; i < row.clicks.size(); ++i) {
            ClickRow(row.clicks[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        }
        // Without this, a Ctrl+C that copied nothing could be judged on the data of the case
        // before.
        QApplication::clipboard()->clear();
        QTest::keyClick(m_pView, Qt::Key_C, Qt::ControlModifier);

        const QMimeData* pData = QApplication::clipboard()->mimeData();
        ASSERT_NE(pData, nullptr);
        // The raw bytes are compared because decoding them to a QString would lose the byte that
        // is not UTF-8.
        EXPECT_EQ(pData->data("text/plain").toStdString(), row.text);
        EXPECT_EQ(pData->hasFormat("text/uri-list"), row.uris.has_value());
        if (row.uris) {
            EXPECT_EQ(pData->data("text/uri-list").toStdString(), *row.uris);
            // One URL per row clicked, so the newline inside a name has not split its entry in
            // two.
            EXPECT_EQ(pData->urls().size(), static_cast<qsizetype>(row.clicks.size()));
        }
    }
}

TEST_F(ListViewTest, CopyTakesWholeRowsAndNothingWithoutASelection) {
    m_list.InsertColumn(1, u"Result", LVCFMT_LEFT, 55);
    // Only the first row gets a Result text. The second one must still copy with its tab, "#
    // note\t", so that the columns line up when pasted.
    Fill({u"\"a\" \"a\" true", u"# note"});
    m_list.SetItemText(0, 1, u"passed");
    // A known text tells an untouched clipboard from one that was emptied, which a cleared
    // clipboard could not.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(m_pView, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"))
        << "nothing selected, nothing copied";

    QTest::keyClick(m_pView, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_pView, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("\"a\" \"a\" true\tpassed\n# note\t\n"));
}

TEST_F(ListViewTest, DraggingSelectedRowsOffersWhatCopyingDoes) {
    Fill({u"/t/a", u"/t/caf\xDCE9", u"/t/c"});
    ClickRow(0);
    ClickRow(1, Qt::ControlModifier);
    // The caller owns the returned data, so it is held in a unique_ptr here and in the tests
    // below.
    std::unique_ptr<QMimeData> pExpected(m_pView->SelectionMimeData());
    ASSERT_NE(pExpected, nullptr);

    QWidget* pViewport = m_pView->viewport();
    // The drag starts on a row that is already selected. A plain press there must not reduce the
    // selection to that row, or the drag would carry one path instead of two.
    const QPoint from = RowCenter(1);
    const QPoint to = from + QPoint(QApplication::startDragDistance() * 3, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, pViewport->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &press);
    // The first move makes it a drag, one beyond the drag distance starts it.
    for (const QPoint& at : {from + QPoint(1, 0), to}) {
        // In a move event the button argument is NoButton, as no button changed; the held left
        // button goes in the argument after it, and without it the view would see a mere hover.
        QMouseEvent move(QEvent::MouseMove, at, pViewport->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pViewport, &move);
    }

    // The finished drag waits for the event loop to delete it.
    const QList<QDrag*> drags = m_pView->findChildren<QDrag*>();
    // Exactly one, so the two moves together began a single drag. Its MIME data belongs to the
    // QDrag and must be read before the event loop runs again.
    ASSERT_EQ(drags.size(), 1);
    const QMimeData* pOffered = drags[0]->mimeData();
    EXPECT_EQ(pOffered->formats(), pExpected->formats());
    for (const QString& format : pExpected->formats()) {
        EXPECT_EQ(pOffered->data(format), pExpected->data(format)) << format.toStdString();
    }
    EXPECT_EQ(pOffered->data("text/plain").toStdString(), "/t/a\n/t/caf\xE9\n");
    EXPECT_EQ(SelectedRows(), (std::set<int>{0, 1})) << "the drag keeps the selection";
}

TEST_F(ListViewTest, HostileTextsShowEveryCharacterAndStayExact) {
    struct Row {
        const char* name;
        std::u16string text;
        std::u16string shown;
    };
    // The last entry traces the cut: kMaxShownUnits - 1 letters leave room for one more unit, but
    // the emoji needs two. The cut falls before the pair, so the shown text is one unit shorter
    // than the limit, plus the ellipsis.
    const std::vector<Row> rows = {
        {"newline", u"a\nb.txt", u"a<LF>b.txt"},
        {"tab and carriage return", u"a\tb\r", u"a<HT>b<CR>"},
        {"escape sequence and DEL", u"a\x1B[31mb\x7F", u"a<ESC>[31mb<DEL>"},
        {"right-to-left override", u"evil\u202Etxt.exe", u"evil<RLO>txt.exe"},
        {"isolates and marks", u"\u2067x\u2069\u200F\u061C", u"<RLI>x<PDI><RLM><ALM>"},
        {"C1 control and line separator", u"a\u0085b\u2028c", u"a<U+0085>b<U+2028>c"},
        {"undecodable bytes", u"caf\xDCE9\xDCFF", u"caf\uFFFD\uFFFD"},
        {"ordinary text shows as it is", u"caf\u00E9 \u05D0\u05D1 \U0001F600",
         u"caf\u00E9 \u05D0\u05D1 \U0001F600"},
        {"markup and blanks", u"<b>x</b>  &amp;", u"<b>x</b>  &amp;"},
        {"a huge row shows its start and an ellipsis", std::u16string(3'000'000, u'x'),
         std::u16string(kMaxShownUnits, u'x') + u"\u2026"},
        {"the cut never splits a surrogate pair",
         std::u16string(kMaxShownUnits - 1, u'x') + u"\U0001F600yz",
         std::u16string(kMaxShownUnits - 1, u'x') + u"\u2026"},
    };
    for (const Row& row : rows) {
        Fill({row.text});
    }
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(m_list.GetItemText(i, 0), CString(rows[i].text)) << "stored exactly";
        EXPECT_EQ(Utf16FromQString(Shown(i)), rows[i].shown);
        QTextDocument tip;
        tip.setHtml(Shown(i, Qt::ToolTipRole));
        EXPECT_EQ(Utf16FromQString(tip.toPlainText().remove(QChar(0x200B))), rows[i].shown)
            << "the tool tip, less the places where it may wrap";

        ClickRow(i);
        std::unique_ptr<QMimeData> pData(m_pView->SelectionMimeData());
        EXPECT_EQ(pData->data("text/plain").toStdString(), FsBytesFromUtf16(rows[i].text) + "\n")
            << "copied exactly";
    }
}

// No invisible character passes unmarked: checked against the toolkit's own
// Unicode categories on every name of the test data that holds one, so a
// character the table lacks shows up here.
TEST_F(ListViewTest, InvisibleCharactersShowStandInsAndStayExact) {
    // Works on whole code points. The explicit ranges are variation selectors, which Unicode
    // mostly classes as nonspacing marks, so the category test alone would let them through.
    const auto isInvisible = [](char32_t c) {
        const QChar::Category category = QChar::category(c);
        return category == QChar::Other_Format || category == QChar::Other_Control ||
               category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
               (c >= 0x180B && c <= 0x180F) || (c >= 0xFE00 && c <= 0xFE0F) ||
               (c >= 0xE0100 && c <= 0xE01EF);
    };
    const std::vector<InvisibleName>& names = InvisibleNames();
    for (const InvisibleName& name : names) {
        Fill({name.text});
    }
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        SCOPED_TRACE(names[i].label);
        const QString text = QStringFromUtf16(names[i].text);
        // Guards the test data: a name without an invisible character would pass the check on the
        // shown text without proving anything. toUcs4 joins surrogate pairs, without which the
        // range from U+E0100 could never match.
        EXPECT_TRUE(std::ranges::any_of(text.toUcs4(), isInvisible)) << "the data holds one";
        EXPECT_EQ(Utf16FromQString(Shown(i)), names[i].shown);
        EXPECT_FALSE(std::ranges::any_of(Shown(i).toUcs4(), isInvisible));
        EXPECT_EQ(m_list.GetItemText(i, 0), CString(names[i].text)) << "stored exactly";
        ClickRow(i);
        std::unique_ptr<QMimeData> pData(m_pView->SelectionMimeData());
        EXPECT_EQ(pData->data("text/plain").toStdString(), FsBytesFromUtf16(names[i].text) + "\n")
            << "copied exactly";
    }
}

// A row far wider than the screen: its tip wraps anywhere, not only at a
// separator, so that it fits on the screen and its end shows.
TEST_F(ListViewTest, ALongRowsTipWrapsWithinTheScreen) {
    std::u16string row = u"/t/";
    // 240 letters in a run with no space or separator, so a tip that broke lines only at
    // separators would have one line too wide for the screen.
    row.append(240, u'x');
    row += u"/end-of-the-name.txt";
    Fill({row});
    const QRect cell = m_pView->visualRect(m_pView->model()->index(0, 0));
    // Sent straight to the viewport, the help event asks for the tip at once, with no wait for the
    // hover delay.
    QHelpEvent help(QEvent::ToolTip, cell.center(),
                    m_pView->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(m_pView->viewport(), &help);
    QLabel* pTip = nullptr;
    for (QWidget* pWidget : QApplication::topLevelWidgets()) {
        // Qt shows tips in a private class, so the window is found by its class name and used
        // through its public base QLabel. A hidden tip is passed over.
        if (pWidget->inherits("QTipLabel") && pWidget->isVisible()) {
            pTip = static_cast<QLabel*>(pWidget);
        }
    }
    ASSERT_NE(pTip, nullptr);
    const QRect screen = pTip->screen()->geometry();
    EXPECT_TRUE(screen.contains(pTip->geometry()))
        << "screen " << screen.width() << "x" << screen.height() << ", tip " << pTip->width() << "x"
        << pTip->height();
    EXPECT_LE(pTip->minimumSizeHint().width(), pTip->width()) << "no line runs past the tip";
    EXPECT_GE(pTip->height(), pTip->heightForWidth(pTip->width())) << "no line cut off below";
    QTextDocument tip;
    tip.setHtml(pTip->text());
    EXPECT_EQ(Utf16FromQString(tip.toPlainText().remove(QChar(0x200B))), row);
}

// Typing goes to the next row that starts with what was typed, in any case,
// wrapping round; a word typed quickly counts whole. The Windows list does
// the same (its own table under Wine).
TEST_F(ListViewTest, TypingSelectsTheNextRowStartingWithIt) {
    Fill({u"a.txt", u"b.cpp", u"c.txt", u"cab.txt", u"d.obj"});
    struct Row {
        const char* name;
        const char* typed;
        std::set<int> selected;
    };
    // Each case starts from the row the one before selected. From row 1, "ca" passes c.txt and
    // stops at cab.txt, row 3; from there "a" finds nothing in d.obj and wraps to row 0; "zz"
    // matches nowhere and leaves row 0 selected.
    const Row rows[] = {
        {"a letter, in the other case", "B", {1}},
        {"a quickly typed word", "ca", {3}},
        {"wrapping round to the top", "a", {0}},
        {"a prefix no row has", "zz", {0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A pause first, so that the view starts a new search.
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        QTest::keyClicks(m_pView, row.typed);
        EXPECT_EQ(SelectedRows(), row.selected);
    }
}

// The type-ahead folds case as the walk does, by the user's locale and a
// character beyond the BMP as one: in Turkish 'I' is the capital of the
// dotless U+0131, not of 'i'.
TEST_F(ListViewTest, TypingFoldsCaseByTheUsersLocale) {
    const std::string turkish = fixture::TurkishLocale();
    if (turkish.empty()) {
        GTEST_SKIP() << "no localedef or no Turkish locale sources";
    }
    fixture::SetEnvironment("LC_ALL", turkish.c_str());
    Fill({u"i.txt", u"x.txt", u"\u0131.txt", u"\U00010428.txt"});
    QTest::keyClicks(m_pView, "I");
    // Turkish folding takes 'I' to U+0131 and so to row 2; the usual folding would have stopped at
    // i.txt, row 0.
    EXPECT_EQ(SelectedRows(), (std::set<int>{2}));
    QTest::qWait(QApplication::keyboardInputInterval() + 100);
    // What typing a character beyond the BMP hands the view's search (the
    // test's key clicks carry Latin-1 alone).
    m_pView->keyboardSearch(QString::fromUtf16(u"\U00010400"));
    EXPECT_EQ(SelectedRows(), (std::set<int>{3}));
    // The environment belongs to the whole process and would carry over into later tests. The
    // checks above are EXPECT, which go on after a failure, so this line is still reached.
    fixture::SetEnvironment("LC_ALL", nullptr);
}

} // namespace
