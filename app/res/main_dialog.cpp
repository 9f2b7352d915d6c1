// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// IDD_MAIN: 395 by 281 dialog units; the 21 controls in tab order.
#include "app/res/main_dialog.h"

#include "app/res/resource.h"

namespace {

// Describes the main dialog as constant data in three layers: style combinations, the table of
// controls that uses them, and the template that refers to the table. Each control style builds on
// this one, so every control starts as a visible child. Code elsewhere reaches the data through
// g_tmplMainDialog, while the styles and the table stay private to this file.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// WS_GROUP makes each label open a new group. The radio buttons carry no WS_GROUP themselves, so
// the "When double-clicked:" label just before them starts their group, and checking one clears
// the other only within it.
constexpr DWORD kLabel = kChild | SS_LEFT | WS_GROUP;
// ES_AUTOHSCROLL lets a path or pattern grow longer than the box is wide; without it, Windows
// stops the typing at the right edge.
constexpr DWORD kEdit = kChild | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kCheckBox = kChild | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;
constexpr DWORD kButton = kChild | BS_PUSHBUTTON | WS_TABSTOP;
// Several rows selectable, the selection hidden without the focus, no
// sorting, labels not editable, a header that can be clicked.
constexpr DWORD kReportList = kChild | LVS_REPORT | WS_BORDER | WS_TABSTOP;

// Rectangles are left, top, width and height in dialog units, so neighbours must be moved
// together: the list ends at 146 + 125 = 271, and the status line runs from 272 to 280 in a dialog
// 281 high. The plain labels share IDC_STATIC and cannot be told apart by number, whereas the
// status line has its own. The & marks the access key, which should differ between buttons: E and
// T here.
constexpr DialogItemTemplate kItems[] = {
    // clang-format off
    {IDC_STATIC,        ControlKind::Label,       u"Working directory:",               4,  17, 110,  11, kLabel,      WS_EX_RIGHT},
    {IDC_DIRECTORY,     ControlKind::Edit,        u"",                               125,  15, 130,  12, kEdit,       0},
    {IDC_STATIC,        ControlKind::Label,       u"Exclude pattern for directories:", 4,  36, 110,  11, kLabel,      WS_EX_RIGHT},
    {IDC_EXCLUDE_DIRS,  ControlKind::Edit,        u"",                               125,  34, 130,  12, kEdit,       0},
    {IDC_STATIC,        ControlKind::Label,       u"Exclude pattern for files:",       4,  55, 110,  11, kLabel,      WS_EX_RIGHT},
    {IDC_EXCLUDE_FILES, ControlKind::Edit,        u"",                               125,  53, 130,  12, kEdit,       0},
    {IDC_STATIC,        ControlKind::Label,       u"Include pattern for directories:", 4,  73, 110,  11, kLabel,      WS_EX_RIGHT},
    {IDC_INCLUDE_DIRS,  ControlKind::Edit,        u"",                               125,  72, 130,  12, kEdit,       0},
    {IDC_STATIC,        ControlKind::Label,       u"Include pattern for files:",       4,  92, 110,  11, kLabel,      WS_EX_RIGHT},
    {IDC_INCLUDE_FILES, ControlKind::Edit,        u"",                               125,  91, 130,  12, kEdit,       0},
    {IDC_RECURSIVE,     ControlKind::CheckBox,    u"Include subdirectories",         270,  18, 121,  16, kCheckBox,   0},
    {IDC_FULL_PATH,     ControlKind::CheckBox,    u"Enumerate with full path",       270,  34, 121,  16, kCheckBox,   0},
    {IDC_NOCASE_DIRS,   ControlKind::CheckBox,    u"Ignore case for directory names", 270, 50, 121,  16, kCheckBox,   0},
    {IDC_NOCASE_FILES,  ControlKind::CheckBox,    u"Ignore case for file names",     270,  66, 121,  16, kCheckBox,   0},
    {IDC_STATIC,        ControlKind::Label,       u"When double-clicked:",           270, 112,  85,  13, kLabel,      0},
    {IDC_OPEN_FILE,     ControlKind::RadioButton, u"open file",                      279, 121,  61,  11, kRadio,      0},
    {IDC_OPEN_DIR,      ControlKind::RadioButton, u"open containing directory",      279, 132, 109,  11, kRadio,      0},
    {IDC_ENUMERATE,     ControlKind::PushButton,  u"&Enumerate",                     125, 112,  62,  15, kButton,     0},
    {IDC_TEST_COMPARE,  ControlKind::PushButton,  u"&Test compare algorithm",        125, 128,  88,  15, kButton,     0},
    {IDC_FILE_LIST,     ControlKind::ListView,    u"",                                 0, 146, 395, 125, kReportList, 0},
    {IDC_STATUS,        ControlKind::Label,       u"",                                 1, 272, 370,   8, kLabel,      0},
    // clang-format on
};

} // namespace

// A const at namespace scope is private to its file by default; the extern declaration in the
// included header is what lets other files link to this one. DS_SETFONT goes with the font name
// and size below, and dialog units scale with that font, so changing it resizes the dialog and
// every control.
const DialogTemplate g_tmplMainDialog = {
    IDD_MAIN,
    u"Zendrel",
    0,
    0,
    395,
    281,
    DS_SETFONT | DS_FIXEDSYS | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
        WS_VISIBLE,
    WS_EX_APPWINDOW,
    u"MS Shell Dlg",
    8,
    kItems,
};
