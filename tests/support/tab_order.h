#pragma once

#include <QStringList>

class QWidget;

// The object names of the controls inside screen that Tab visits, in the order it visits them,
// from the first one after screen in the focus chain.
QStringList tabOrder(const QWidget* screen);
