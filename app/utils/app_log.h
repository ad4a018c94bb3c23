#pragma once

#include <QLoggingCategory>

// The developer log lines that the application writes "under the name APP".
Q_DECLARE_LOGGING_CATEGORY(appLog)
