#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

// The standard confirmation: the message (and title when given) with "OK" and a red
// "Non"/"No". "OK" closes the dialog and then calls onPressed; "Non"/"No" and a tap outside
// only close it. Completes when the dialog has closed, with no result.
QCoro::Task<> yesDialog(QWidget* context, QString message, std::optional<QString> title = {},
                        std::function<void()> onPressed = {});
