#pragma once

#include "app/data/models/pos/store_product_model.h"
#include "app/presentation/screens/auth/sheet_frame.h"

#include <QAbstractButton>
#include <QIcon>

#include <qcoro/qcorotask.h>

#include <functional>

class SellProductsScreen;

// One option card of the container choice: a round badge with the icon, the title above the
// subtitle, and a chevron; a tap runs onTap.
class ConsigneOptionTile : public QAbstractButton {
    Q_OBJECT
public:
    ConsigneOptionTile(const QIcon& icon, std::function<void()> onTap, const QString& subtitle, const QString& title,
                       QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The bottom sheet of a product sold in a returnable container: a refill (the customer brings
// the container back) or a sale with the container handed over under a deposit, which needs a
// customer. Closes with true for the deposit, false for a refill, nothing when closed.
class ContainerChoiceSheet : public SheetFrame {
    Q_OBJECT
public:
    ContainerChoiceSheet(const ProductModel& product, bool hasCustomer, QWidget* parent = nullptr);

    static constexpr const char* needsCustomer = "Un client doit être sélectionné pour vendre avec consigne.";
};

// Runs the container choice for product and adds its line to the active cart (see
// _addCatalogProductWithContainer in the selling screen's hooks).
QCoro::Task<> _addCatalogProductWithContainer(SellProductsScreen& screen, ProductModel product);

// Sets the selling screen's _addCatalogProductWithContainer hook.
void installContainerHooks(SellProductsScreen& screen);
