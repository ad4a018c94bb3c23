#pragma once

#include "app/data/models/auth/caissier_model.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/presentation/screens/history/all_sales.h"

#include <QDateTime>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class SaleListModel;

// The history's "Par vendeur" tab: the merchant's sellers (loaded once) to pick from, then the
// picked seller's sales of a period (today, this week, this month, two chosen days) with their
// count and total, rows opening the sale's report. "Changer" goes back to the sellers and keeps
// the period. The whole report view reloads when pulled down (or F5).
//
// Report loads may overlap (a chip tapped while another load runs): each takes a generation
// number, an answer for an older one is dropped, and only the latest ends the loading state.
// "Changer" and choosing a seller also start a new generation, so a late answer for the seller
// shown before never fills the list. A failed load of another period or seller than the one
// shown leaves no figures and says so; a failed reload of the same keeps them.
class SalesBySeller : public QWidget {
    Q_OBJECT
public:
    using SaleFilter = AllSales::SaleFilter;

    explicit SalesBySeller(QWidget* parent = nullptr);

    const std::vector<SaleHistoryModel>& sales() const { return _sales; }
    const std::vector<CaissierModel>& sellers() const { return _sellers; }
    const std::optional<CaissierModel>& selectedSeller() const { return _selectedSeller; }
    bool isLoading() const { return _isLoading; }
    SaleFilter filter() const { return _filter; }
    QDateTime dateDebut() const { return _dateDebut; }
    QDateTime dateFin() const { return _dateFin; }
    QListView* sellerList() const { return m_sellerList; }
    QListView* salesList() const { return m_salesList; }
    SaleListModel* salesModel() const { return m_salesModel; }

    // The sum of the sales' display totals (not rounded).
    double total() const;

    QCoro::Task<> _getCaissiers();
    QCoro::Task<> _applyFilter(SaleFilter filter);
    QCoro::Task<> _fetchSalesReport();
    QCoro::Task<> _pickDate(bool isStart);
    // Makes the seller of that row of the selection the selected one and loads its report.
    QCoro::Task<> selectSeller(int row);
    // "Changer": back to the seller selection with no sales; the period stays.
    void changeSeller();

signals:
    // A request of this view ended and its result is on screen (tests wait for it).
    void loadFinished();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildSellerSelection();
    QWidget* buildReport();
    void retranslate();
    void present();
    QCoro::Task<> openSale(int row);

    // What a load asks for; the list shown is of one such request.
    struct ReportRequest {
        QString sellerId;
        QString start;
        QString end;
        bool operator==(const ReportRequest&) const = default;
    };

    std::vector<SaleHistoryModel> _sales;
    std::optional<ReportRequest> m_shownFor; // the request whose answer _sales is
    bool m_loadFailed = false;               // the period chosen has no answer: no figures
    std::vector<CaissierModel> _sellers;
    std::optional<CaissierModel> _selectedSeller;
    bool _isLoading = false;
    SaleFilter _filter = SaleFilter::today;
    QDateTime _dateDebut;
    QDateTime _dateFin;
    quint64 m_generation = 0;

    QStackedWidget* m_modes = nullptr;
    QStackedWidget* m_selectionBody = nullptr;
    QLabel* m_selectionTitle = nullptr;
    QLabel* m_selectionHint = nullptr;
    QLabel* m_noSeller = nullptr;
    QListView* m_sellerList = nullptr;
    QLabel* m_sellerName = nullptr;
    QLabel* m_sellerHint = nullptr;
    QPushButton* m_change = nullptr;
    std::vector<QPushButton*> m_chips;
    QWidget* m_customDates = nullptr;
    QPushButton* m_startDate = nullptr;
    QPushButton* m_endDate = nullptr;
    QWidget* m_summary = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_total = nullptr;
    QStackedWidget* m_body = nullptr;
    QLabel* m_empty = nullptr;
    QListView* m_salesList = nullptr;
    SaleListModel* m_salesModel = nullptr;
};
