#pragma once

#include "app/utils/enums.h"

#include <QColor>
#include <QString>

// The label of a sale's display status in the active language.
QString saleStatusLabel(SaleDisplayStatus status);
// The colour a status is shown in.
QColor saleStatusColor(SaleDisplayStatus status);
