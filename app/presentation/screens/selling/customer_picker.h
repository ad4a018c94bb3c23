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
// name and name, or "Client" / "Customer" dimmed; open, a panel inside the window under the field
// (at most 350 high, moved left or above the field where the window ends) with a search field.
// The merchant's customers are loaded when the panel first opens; the typed text lists at once
// those whose name, first name, phone or card holds it (case and accents aside), and 400 ms
// after typing stops it is also looked up by phone or loyalty card on the backend, whose finds
// join the list. An empty text lists nothing; nothing found shows "Aucun résultat" in red.
// A click on a customer, or Enter (the highlighted one, else the first), chooses it; the arrow
// keys move the highlight; Escape or a click elsewhere closes the panel without choosing, and
// that click still reaches what it was made on.
class CustomerPicker : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kPauseMs = 400;
    static constexpr int kMenuMaximumHeight = 350;
    static constexpr int kMenuMinimumWidth = 320;
    explicit CustomerPicker(QWidget* parent = nullptr);
    ~CustomerPicker() override;

    void setCustomer(const std::optional<CustomerModel>& customer);
    void openMenu();
    void closeMenu();
    QFrame* menu() const { return m_menu; }
    QLineEdit* searchField() const { return m_search; }
    QListView* resultList() const { return m_list; }
    const std::vector<CustomerModel>& results() const { return m_results; }
    void choose(int row);

    // Whether a customer matches the typed text by name, first name, phone or card reference.
    static bool matches(const CustomerModel& customer, const QString& term);

signals:
    void customerChosen(const CustomerModel& customer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QCoro::Task<> loadCustomers();
    QCoro::Task<> search(QString term);
    void filterLocally();
    void showResults();
    void placeMenu();
    void chooseHighlighted();
    void moveHighlight(int step);

    QPointer<QFrame> m_menu;
    QLineEdit* m_search = nullptr;
    QListView* m_list = nullptr;
    QStringListModel* m_model = nullptr;
    QLabel* m_noResult = nullptr;
    QTimer m_pause;
    int m_searchNumber = 0;
    bool m_searching = false;
    bool m_chooseWhenFound = false;
    enum class ListState { notLoaded, loading, loaded } m_listState = ListState::notLoaded;
    std::vector<CustomerModel> m_allCustomers;  // the merchant's customers, once loaded
    std::vector<CustomerModel> m_localMatches;  // of m_allCustomers, for the typed text
    std::vector<CustomerModel> m_backendMatches; // the backend's finds for the typed text
    QString m_backendTerm;                      // the text m_backendMatches answer
    std::vector<CustomerModel> m_results;
};
