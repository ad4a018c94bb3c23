#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>

// Resumes once the window of `widget` has drawn its next frame (at the turn of the event loop
// after its paint), or after `atMost` when no frame comes (nothing on it changed), or at once
// when the widget is gone. Work that may wait a frame (building a sheet after a sale) lets the
// frame that shows the merchant's action go out first:
//   co_await afterNextFrame(self);
QCoro::Task<> afterNextFrame(QPointer<QWidget> widget, std::chrono::milliseconds atMost = std::chrono::milliseconds(100));
