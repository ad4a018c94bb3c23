#pragma once

#include "app/data/models/pos/customer_model.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/state/app_owners.h"
#include "app/presentation/state/kept_list.h"
#include "app/presentation/state/merchant_state.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class CustomErrorWidget;
class CustomerListModel;
class CustomerTileDelegate;
class MerchantBloc;
class OwnRequest;
class StaleNotice;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;

// The merchant's customers, searched by name or main phone, each opening its detail page and,
// with the customer edit right, the editing screen. The list comes through the request state
// machine (GetCustomersEvent) when the page opens, from the refresh button, a pull, the error
// view's retry and after a change saved from the detail or editing screen, one request at a time
// (a reload asked for meanwhile is sent once it has ended). The screen follows the machine's
// customers states, whoever asked: a list read stays shown when a later read fails, under a line
// that says why it is not refreshed; the loader shows only while nothing has been read.
class CustomersManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit CustomersManagementScreen(const AppOwners& owners, QWidget* parent = nullptr);

    // Whether customer is kept for query (already lower-cased): the first name, a blank and the
    // name, lower-cased, hold it, or tel1 as stored holds it.
    static bool matches(const CustomerModel& customer, const QString& query);

    // The customers shown now.
    const std::vector<CustomerModel>& shown() const;
    QListView* list() const { return m_list; }
    QString emptyText() const;

    void requestCustomers();
    QCoro::Task<> _openCustomer(CustomerModel customer);
    QCoro::Task<> _editCustomer(CustomerModel customer);

private:
    void onState(const MerchantStatePtr& state);
    void showCustomers();
    // Opens page and asks for the customers again when it closes with true (a change was saved).
    QCoro::Task<> reloadAfter(QWidget* page);

    MerchantBloc* m_bloc = nullptr;
    OwnRequest* m_request = nullptr;
    bool m_again = false; // a reload was asked for while the request ran
    KeptListState m_state;
    std::vector<CustomerModel> m_customers;
    QString m_query;
    QLineEdit* m_search;
    StaleNotice* m_notice;
    CustomErrorWidget* m_error;
    QStackedWidget* m_body;
    QListView* m_list;
    CustomerListModel* m_model;
    CustomerTileDelegate* m_delegate;
    QLabel* m_emptyText;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
