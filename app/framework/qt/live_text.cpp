// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/qt/live_text.h"

#include <chrono>

#include <QLabel>
#include <QTimer>

#include "app/framework/dialog_access.h"

namespace {

// Qt announces the text changes of a label that has no accessible name of
// its own, every one of them; a label with a name announces only a change of
// the name. So an announced text becomes the name, and the changes between
// announcements stay unheard.
void Announce(QLabel& label, const QString& text) {
    if (!text.isEmpty()) {
        label.setAccessibleName(text);
        label.setText(text);
        return;
    }
    // An empty name is no name: clearing it hands the label back to Qt,
    // which then announces its text itself until it is named again.
    const bool bNamed = !label.accessibleName().isEmpty();
    label.setText(text);
    if (bNamed) {
        label.setAccessibleName(text);
    }
}

// The pacing of one label's announcements, a child of the label.
class CLiveText : public QObject {
public:
    static constexpr const char* kName = "zendrel-live-text";

    explicit CLiveText(QLabel& label) : QObject(&label), m_label(label) {
        setObjectName(QString::fromLatin1(kName));
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_pacer.TimerFired(CAnnouncePacer::Clock::now());
            Announce(m_label, m_label.text());
        });
    }

    void Set(const QString& text) {
        const auto tNow = CAnnouncePacer::Clock::now();
        switch (m_pacer.Changed(tNow)) {
        case CAnnouncePacer::Next::AnnounceNow:
            Announce(m_label, text);
            return;
        case CAnnouncePacer::Next::StartTimer:
            m_timer.start(std::chrono::ceil<std::chrono::milliseconds>(m_pacer.DueIn(tNow)));
            break;
        case CAnnouncePacer::Next::Wait:
            break;
        }
        m_label.setText(text);
    }

private:
    QLabel& m_label;
    CAnnouncePacer m_pacer;
    QTimer m_timer;
};

} // namespace

void SetLiveText(QLabel& label, const QString& text) {
    // Found by name: the class has no meta-object of its own to be found by.
    auto* pLive = dynamic_cast<CLiveText*>(label.findChild<QObject*>(
        QString::fromLatin1(CLiveText::kName), Qt::FindDirectChildrenOnly));
    if (pLive == nullptr) {
        pLive = new CLiveText(label);
    }
    pLive->Set(text);
}
