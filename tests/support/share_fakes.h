#pragma once

#include "platform/share_sheet.h"

#include <QImage>
#include <QList>

// A share sheet that remembers every request and reads its pictures at once (other programs of
// the suite may empty the share folder).
class RecordingShareSheet final : public platform::ShareSheet {
public:
    bool share(const platform::ShareRequest& request) override
    {
        shared << request;
        for (const QString& file : request.files)
            pictures << QImage(file);
        return handled;
    }
    // What the system answers: true as a system with a file manager does.
    bool handled = true;
    QList<platform::ShareRequest> shared;
    QList<QImage> pictures;
};
