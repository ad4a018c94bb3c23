#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

// Services of other parts of the application that start-up runs. Each is empty until its part
// exists; an empty one is skipped.
struct AppServices {
    std::function<QCoro::Task<>()> initializeNotificationService; // new-order notifications
    std::function<QCoro::Task<>()> hydrateBarcodeScannerPresence;
    std::function<QCoro::Task<>()> startAudioService;              // background audio

    // The services of this build: where each part plugs its own in.
    static AppServices standard();
};
