// The main dialog's template, IDD_MAIN, as data.
#pragma once

#include "app/framework/dialog_template.h"

extern const DialogTemplate g_tmplMainDialog;
