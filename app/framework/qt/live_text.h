// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
// A label whose text the program changes (a status line), heard by screen readers.
#pragma once

class QLabel;
class QString;

// Sets the label's text and announces the change to assistive technology
// (the accessible name-changed event), paced by CAnnouncePacer: at most
// once every two seconds, the last text always. The label's accessible name
// is the text last announced, so between two announcements it may be up to
// two seconds behind what the label shows.
void SetLiveText(QLabel& label, const QString& text);
