#pragma once

#include "app/presentation/components/alert_dialog_box.h"
#include "app/utils/enums.h"

#include <QString>
#include <QVariant>

#include <optional>

class RegisterFormField;

// The dialog of a payment towards a recorded sale ("Payer :"): the amount paid now, proposed as
// what is left rounded up and accepted up to what is left (0 included), and the method. "Carte
// de fidélité" (offered while the merchant has the loyalty module) swaps the method buttons for
// the card field and "Valider"; an amount that no longer matches what is left brings the buttons
// back. Closes with the chosen PosPaymentMethod (see methodOf), or nothing.
class RemainingPaymentDialog : public AlertDialogBox {
    Q_OBJECT
public:
    RemainingPaymentDialog(double remaining, const QString& amount, const QString& loyaltyCard, QWidget* parent = nullptr);

    RegisterFormField* amountField() const { return m_amount; }
    RegisterFormField* loyaltyCardField() const { return m_loyaltyCard; }
    bool isLoyaltyCardShown() const;

    // The amount field's message for text against what is left; none when it passes.
    static std::optional<QString> checkAmount(const QString& text, double remaining);
    // The loyalty card field's message; none when it passes.
    static std::optional<QString> checkLoyaltyCard(const QString& text);
    static std::optional<PosPaymentMethod> methodOf(const QVariant& result);

signals:
    void amountEdited(const QString& text);
    void loyaltyCardEdited(const QString& text);

private:
    void showLoyaltyCard(bool shown);
    void closeWith(PosPaymentMethod method);

    double m_remaining;
    RegisterFormField* m_amount;
    RegisterFormField* m_loyaltyCard;
    QWidget* m_methods = nullptr;
    QWidget* m_loyaltyBlock = nullptr;
    bool m_closing = false;
};
