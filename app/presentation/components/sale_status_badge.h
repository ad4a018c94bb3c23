#pragma once

#include "app/utils/enums.h"

#include <QLabel>

// A small rounded label showing a sale's display status: the status label in the status
// colour (11 px, bold) on the same colour at 10 % opacity.
class SaleStatusBadge : public QLabel {
    Q_OBJECT
public:
    explicit SaleStatusBadge(SaleDisplayStatus status, QWidget* parent = nullptr);

    SaleDisplayStatus status() const { return m_status; }
    void setStatus(SaleDisplayStatus status);

private:
    SaleDisplayStatus m_status;
};
