/*
 * Shares by putting the text on the clipboard and opening a folder, through one replaceable sheet
 * that callers reach with current().
 */
#include "platform/share_sheet.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace platform {

namespace {

class SystemShareSheet final : public ShareSheet {
public:
    bool share(const ShareRequest& request) override
    {
        if (!request.text.isEmpty())
            QGuiApplication::clipboard()->setText(request.text);
        if (request.files.isEmpty())
            return false;
        // Only the first file picks the folder: /a/b/x.pdf opens /a/b.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(request.files.front()).absolutePath()));
    }
};

ShareSheet* g_sheet = nullptr;

} // namespace

ShareSheet& ShareSheet::current()
{
    static SystemShareSheet system;
    return g_sheet ? *g_sheet : system;
}

void ShareSheet::setCurrent(ShareSheet* sheet)
{
    // Not owned, so the sheet must outlive its use here.
    g_sheet = sheet;
}

} // namespace platform
