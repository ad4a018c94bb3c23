#pragma once

#include "app/data/models/pos/sale_product.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

// What the receipt picture of a recorded sale shows, read by the caller from the session and
// the sale.
struct ReceiptPictureInput {
    bool french = true;
    QString merchantName;
    QString address;
    QString telephone; // empty: no "Tel : " line
    QString login;     // empty: no seller line
    QString closingMessage; // the merchant's message under the totals; empty: none
    bool notCashedIn = false;
    bool isGift = false;
    QString reference; // empty: no ticket line
    QDateTime date;
    std::vector<SaleProduct> lines;
    double total = 0;
    double paid = 0;
    double remaining = 0;
};

// The product table of the picture: every cell bordered, columns of 50, 10, 20 and 20 % of its
// width; each name on one line, cut with an ellipsis when it does not fit.
class ReceiptLinesTable : public QWidget {
    Q_OBJECT
public:
    ReceiptLinesTable(QStringList header, std::vector<QStringList> rows, QWidget* parent = nullptr);

    int rowCount() const { return int(m_rows.size()); }
    // The text a cell shows at the table's width (row -1: the header).
    QString shownText(int row, int column) const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect cell(int row, int column) const;
    int rowHeight(int row) const;
    QFont rowFont(int row) const;

    QStringList m_header;
    std::vector<QStringList> m_rows;
};

// The receipt view of a sale as a picture shows it: black on white, never shown on screen; its
// texts are named labels.
class ReceiptPictureView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    explicit ReceiptPictureView(const ReceiptPictureInput& in, QWidget* parent = nullptr);

    // Every text of the view, top to bottom (the table's cells as shown, row by row).
    QStringList texts() const;
    ReceiptLinesTable* table() const { return m_table; }
    // The view laid out and drawn at twice its logical size.
    QImage render2x();

private:
    // Sizes the view to its content at its fixed width and places its children.
    void layoutNow();

    ReceiptLinesTable* m_table = nullptr;
};

// Builds the receipt view, renders it, writes it as "<new UUID>.png" into the share folder
// (the writing on a worker thread) and hands it to the share sheet with the subject "Ticket de
// caisse" (where the system shows nothing for it, context tells where it is); gives the file.
// Throws when the picture cannot be written.
QCoro::Task<QString> shareReceiptPicture(ReceiptPictureInput in, QPointer<QWidget> context);
