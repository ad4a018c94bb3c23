#pragma once

#include "app/data/models/pos/service_package_models.h"
#include "app/data/models/pos/store_product_model.h"
#include "app/data/writes/catalogue_creation_write.h"
#include "app/data/writes/unsettled_writes.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class FullScreenLoader;
struct WriteResult;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class ServiceRowInputs;
class WriteAction;
template <typename Record>
class RecordListModel;

// The page that composes a new service package: a reference, a label, an optional description
// and a choice of the catalogue's services (products flagged as services), each with its number
// of consumptions and its price within the package. The choice keeps the order in which the
// services were chosen, whatever the search shows. A creation closes the page with true; a
// failure keeps everything as entered. Presses of the create button while a creation runs are
// ignored. A package sent without an answer that tells is looked up in the service package list
// (see CreationLookUp); while that cannot tell, the create button looks it up again and sends
// nothing.
class CreateServicePackageScreen : public QWidget {
    Q_OBJECT
public:
    explicit CreateServicePackageScreen(QWidget* parent = nullptr);
    ~CreateServicePackageScreen() override;

    bool isLoading() const { return m_loading; }
    bool isCreating() const { return m_creating; }
    // A package was sent and neither its answer nor a look-up could tell whether it was made.
    // A creation of the package typed (its reference) is recorded and not settled: the create
    // button looks it up again and sends nothing.
    bool isUnconfirmed() const;
    // The catalogue's services, in catalogue order.
    const std::vector<ProductModel>& services() const;
    // The services the search lets through, in catalogue order.
    std::vector<ProductModel> _filteredServices() const;
    const std::vector<ProductModel>& selectedServices() const { return m_selected; }
    bool isSelected(const QString& productId) const;
    // The inputs of a chosen service's row while it is shown, else nullptr.
    ServiceRowInputs* rowInputs(const QString& productId) const;
    // The request that the current form would send.
    CreateServicePackageRequest request() const;

    QLineEdit* referenceInput() const { return m_reference; }
    QLineEdit* labelInput() const { return m_label; }
    QLineEdit* descriptionInput() const { return m_description; }
    QLineEdit* searchInput() const { return m_search; }
    QPushButton* createButton() const { return m_create; }
    QListView* list() const { return m_list; }
    QString emptyText() const;

    QCoro::Task<> _getAllServices();
    void _toggleService(const ProductModel& product);
    QCoro::Task<> _createServicePackage();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CatalogueCreation::Sent sentOf() const;
    int rowOf(const QString& productId) const;
    void applySearch();
    void showState();
    void updateCount();

    bool m_loading = false;
    bool m_creating = false;
    // The package's creation: made (by its answer, or found later), the page closes with true;
    // refused, not sent or not done, what was typed stays for another try.
    WriteAction* m_write = nullptr;
    std::vector<ProductModel> m_selected;
    QHash<QString, double> m_servicePrices;
    QHash<QString, qint64> m_serviceConsumptions;

    QLineEdit* m_reference;
    QLineEdit* m_label;
    QLineEdit* m_description;
    QLineEdit* m_search;
    QLabel* m_badge;
    QLabel* m_empty;
    QWidget* m_bodyBox;
    QStackedWidget* m_body;
    QListView* m_list;
    RecordListModel<ProductModel>* m_model;
    QPushButton* m_create;
    FullScreenLoader* m_overlay = nullptr;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
