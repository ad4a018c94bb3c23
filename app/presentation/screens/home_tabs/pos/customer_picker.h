#pragma once

#include "app/data/models/pos/customer_model.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QStringListModel;

// The selling screen's customer field: closed, a person symbol and the chosen customer's first
// name and name, or "Client" / "Customer" dimmed; open, a menu (at most 350 high) with a search
// field whose text, 400 ms after typing stops, is looked up by phone or loyalty card. An empty
// text lists nothing without asking; a failure or no answer lists nothing and shows
// "Aucun résultat" in red.
class CustomerPicker : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kPauseMs = 400;
    explicit CustomerPicker(QWidget* parent = nullptr);

    void setCustomer(const std::optional<CustomerModel>& customer);
    void openMenu();
    QFrame* menu() const { return m_menu; }
    QLineEdit* searchField() const { return m_search; }
    const std::vector<CustomerModel>& results() const { return m_results; }
    void choose(int row);

signals:
    void customerChosen(const CustomerModel& customer);

private:
    QCoro::Task<> search(QString term);
    void showResults(std::vector<CustomerModel> customers);

    QFrame* m_menu = nullptr;
    QLineEdit* m_search = nullptr;
    QListView* m_list = nullptr;
    QStringListModel* m_model = nullptr;
    QLabel* m_noResult = nullptr;
    QTimer m_pause;
    int m_searchNumber = 0;
    std::vector<CustomerModel> m_results;
};
