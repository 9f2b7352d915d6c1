// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// The numbers of Zendrel's resources and of the main dialog's controls.
#pragma once

#define IDD_MAIN 102
#define IDI_MAIN 128

#define IDC_FILE_LIST 1000
#define IDC_DIRECTORY 1001
#define IDC_EXCLUDE_DIRS 1002
#define IDC_EXCLUDE_FILES 1003
#define IDC_INCLUDE_DIRS 1004
#define IDC_INCLUDE_FILES 1005
#define IDC_RECURSIVE 1006
#define IDC_FULL_PATH 1007
#define IDC_NOCASE_DIRS 1008
#define IDC_NOCASE_FILES 1009
#define IDC_ENUMERATE 1010
#define IDC_TEST_COMPARE 1011
#define IDC_STATUS 1012
#define IDC_OPEN_FILE 1013
#define IDC_OPEN_DIR 1014
