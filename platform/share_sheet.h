#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// What is handed to the system for sharing: files already written, a subject and a text.
struct ShareRequest {
    QStringList files;
    QString mimeType;
    QString subject;
    QString text;
};

// The OS's share facility. On a PC: the text goes to the clipboard and the folder of the files
// opens in the file manager, from where the person attaches them where they like.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Whether the system showed the person something for it (the folder opened in a file
    // manager): false where no program handles it, or for a text that only went to the clipboard.
    virtual bool share(const ShareRequest& request) = 0;

    // The sheet in use; tests put a recording one in (nullptr puts the system's back).
    static ShareSheet& current();
    static void setCurrent(ShareSheet* sheet);
};

} // namespace platform
