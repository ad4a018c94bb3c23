#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class BusyButton;

// The hosted card checkout for the customer. The desktop has no embedded web view: the page
// says that the card is still to be paid, shows the checkout's address and opens it in the
// system browser.
class CinetpayWebView : public QWidget {
    Q_OBJECT
public:
    explicit CinetpayWebView(QString paymentUrl, QWidget* parent = nullptr);

    const QString& paymentUrl() const { return m_paymentUrl; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void openCheckout();

    QString m_paymentUrl;
    QLabel* m_title;
    QLabel* m_notice;
    QLabel* m_address;
    BusyButton* m_open;
};
