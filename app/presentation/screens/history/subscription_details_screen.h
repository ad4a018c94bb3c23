#pragma once

#include "app/data/models/pos/subscription_models.h"

#include <QString>
#include <QWidget>

// The read-only page of one subscription sale: the cash-in details block of its payment, then,
// when it paid at least one subscription, a thick rule, "Souscriptions" and one bordered box per
// subscription line (amount rounded up, payment date, name, period).
class SubscriptionDetailsScreen : public QWidget {
    Q_OBJECT
public:
    explicit SubscriptionDetailsScreen(SubscriptionHistoryModel sale, QWidget* parent = nullptr);

    // A payment date as the screens show dates (shownDateTime); the text as received when it does
    // not read.
    static QString paymentDateText(const QString& text);

private:
    SubscriptionHistoryModel m_sale;
};
