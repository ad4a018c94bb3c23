#pragma once

#include "app/data/models/pos/cashier_sale_item.h"
#include "app/data/models/pos/sale_history_model.h"
#include "app/presentation/components/titled_sheet.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

// The sheet of one sale of the cashier desk: what the card knows, then what the backend's copy
// adds (how it was paid, the customer, the lines), and the sale's actions. The sheet does
// nothing itself: cash-in, cancel and edit close it and then call the desk; print and share
// leave it open. Texts are French only.
class CashierSaleDetailSheet : public TitledSheet {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(std::optional<SaleHistoryModel>)> onCashIn;
        std::function<void()> onCancel;
        std::function<void(std::optional<SaleHistoryModel>)> onEdit;
        std::function<void()> onPrint;
        std::function<void()> onShare;
    };

    CashierSaleDetailSheet(CashierSaleItem sale, Actions actions, QWidget* parent = nullptr);

    // Opens the sheet over context and loads the sale; completes when it has gone.
    static QCoro::Task<> open(QWidget* context, CashierSaleItem sale, Actions actions);

    QCoro::Task<> _load();
    bool isLoading() const { return _loading; }

private:
    void rebuildDetails();
    QPushButton* actionButton(const QString& text, const QString& name, const QColor& color);

    CashierSaleItem m_sale;
    Actions m_actions;
    std::optional<SaleHistoryModel> _details;
    bool _loading = true;
    QVBoxLayout* m_details = nullptr;
    QPushButton* m_edit = nullptr;
};
