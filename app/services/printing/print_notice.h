#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The short messages that the printing services show over the screen that asked for a print.
// A message is shown only while that screen is still there; it is logged either way.
namespace print_notice {

using Presenter = std::function<void(QWidget* context, const QString& text)>;

// Installs how messages are shown (the application's short message bar); returns the one it
// replaces. Without a presenter messages are only logged.
Presenter setPresenter(Presenter presenter);
void show(const QPointer<QWidget>& context, const QString& text);

} // namespace print_notice
