/*
 * Marks library symbols exported while building the library, imported otherwise.
 */
#pragma once

#include <QtCore/qglobal.h>

#if defined(APP_BUILDING_LIBRARY)
#define APP_EXPORT Q_DECL_EXPORT
#else
#define APP_EXPORT Q_DECL_IMPORT
#endif
