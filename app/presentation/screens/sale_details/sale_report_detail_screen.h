#pragma once

#include "app/data/models/pos/sale_history_model.h"
#include "app/presentation/components/restyle_once.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class DocumentPrinter;
class QPushButton;
class WriteAction;
class QVBoxLayout;

// One sale of the seller report, shown exactly as the report gave it (nothing is fetched): its
// reference, date, status and amounts, its lines and its payments. The print button prints it on
// the Windows printer of the settings, as a short ticket or as an A4/A5 document by the printer
// mode, without a dialog. A sale that is neither cancelled nor queued offline and has payments
// may be cancelled with a reason (with the rights to); the page then closes with true.
class SaleReportDetailScreen : public QWidget {
    Q_OBJECT
public:
    // The printing service documents go to; none: the system's.
    static std::shared_ptr<DocumentPrinter>& documentPrinter();

    explicit SaleReportDetailScreen(SaleHistoryModel sale, QWidget* parent = nullptr);

    const SaleHistoryModel& sale() const { return m_sale; }
    bool isCancelling() const { return m_cancelling; }

    // The icon of a payment method, by its lower-cased text: "banknotes" (cash), "phone" (mobile
    // money), "card" (card, carte) or "payment" for any other, also an empty one.
    static QString paymentIconName(const QString& method);

    QCoro::Task<> _cancelSale();
    // Prints the sale on the preferred Windows printer; every failure is shown, none escapes.
    QCoro::Task<> _printDirect();

protected:
    void changeEvent(QEvent* event) override;
    void restyle();

private:
    void rebuild();
    QWidget* buildContent();
    QWidget* summaryCard();
    QWidget* productsTable();
    QWidget* paymentsList();
    QCoro::Task<> printDocument(QString printerName);
    QCoro::Task<> printTicket(QString printerName);

    // Follows the writes on the sale: Cancel is held while one is being checked, and a cancellation
    // settled by a look-up shows the sale cancelled. The sale is read again when a write on it was
    // found done since the list it came from was read.
    void followWrites();
    QCoro::Task<> readAgain();

    SaleHistoryModel m_sale;
    WriteAction* m_write = nullptr;
    bool m_readingAgain = false;
    bool m_ownWriteRunning = false;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_content = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_cancelling = false;
    bool m_closing = false;
    RestyleOnce m_restyle{this, [this] { restyle(); }};
};
