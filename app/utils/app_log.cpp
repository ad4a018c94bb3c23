#include "app/utils/app_log.h"

Q_LOGGING_CATEGORY(appLog, "APP")
