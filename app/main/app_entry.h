#pragma once

#include "app/app_export.h"

class QWidget;

// The one function the host calls: runs the application's start-up inside hostWindow.
// argc/argv are the host's arguments after the program name, in UTF-8.
extern "C" APP_EXPORT int merchantAppMain(QWidget* hostWindow, int argc, const char* const* argv);
