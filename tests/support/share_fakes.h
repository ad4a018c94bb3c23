#pragma once

#include "platform/share_sheet.h"

#include <QImage>
#include <QList>

// A share sheet that remembers every request and reads its pictures at once (other programs of
// the suite may empty the share folder).
class RecordingShareSheet final : public platform::ShareSheet {
public:
    void share(const platform::ShareRequest& request) override
    {
        shared << request;
        for (const QString& file : request.files)
            pictures << QImage(file);
    }
    QList<platform::ShareRequest> shared;
    QList<QImage> pictures;
};
