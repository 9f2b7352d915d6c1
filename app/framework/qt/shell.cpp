// SPDX-FileCopyrightText: 2026 The Zendrel developers
// SPDX-License-Identifier: MIT
#include "app/framework/qt/shell.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include <QByteArray>
#include <QDesktopServices>
#include <QUrl>

#include "app/framework/display_text.h"
#include "app/framework/process.h"
#include "app/framework/shell.h"
#include "app/framework/toolkit.h"
#include "app/framework/win_app.h"
#include "engine/path_separator.h"
#include "engine/utf.h"

namespace {

constexpr INT_PTR kHandedOver = 33;
constexpr INT_PTR kNoAssociation = 31;

} // namespace

bool IsAbsolutePath(const CString& path) {
    return !path.IsEmpty() && path.Std().front() == kPathSeparator;
}

std::string FileUrlFromPath(const CString& file) {
    if (file.IsEmpty()) {
        return {};
    }
    std::u16string path = file.Std();
    if (!IsAbsolutePath(file)) {
        CString directory;
        if (GetCurrentDirectory(directory)) {
            path = directory.Std() + kPathSeparator + path;
        }
    }
    // Percent-encoding the raw bytes keeps every name exact, valid UTF-8 or
    // not, and leaves nothing for a shell to interpret.
    const std::string bytes = FsBytesFromUtf16(path);
    const QByteArray encoded =
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toPercentEncoding("/");
    return "file://" + encoded.toStdString();
}

std::string RequestUrl(const CString& file) {
    return FileUrlFromPath(file);
}

INT_PTR HandToDesktop(CWnd* /*pOwner*/, const ShellRequest& request,
                      const char16_t* /*pszParameters*/, const char16_t* /*pszDirectory*/,
                      int /*nShowCmd*/) {
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(request.sUrl), QUrl::StrictMode);
    return QDesktopServices::openUrl(url) ? kHandedOver : kNoAssociation;
}

void ReportRefusal(const ShellRequest& request) {
    const bool bFolder = request.strVerb == u"explore";
    // The desktop gives no reason; a path that is not there is the one we
    // can name, and otherwise nothing was found to open it with.
    struct stat status {};
    CString reason = bFolder ? CString(u"No file manager could show it")
                             : CString(u"No application is set to open it");
    if (::stat(FsBytesFromUtf16(request.strFile.Std()).c_str(), &status) != 0) {
        reason = CString(Utf16FromFsBytes(std::strerror(errno)));
    }
    CString message;
    message.Format(bFolder ? u"Cannot show the folder \"%s\": %s."
                           : u"Cannot open the file \"%s\": %s.",
                   CString(SafeDisplayText(request.strFile.Std())), reason);
    AfxMessageBox(message);
}
