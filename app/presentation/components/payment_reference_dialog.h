#pragma once

#include "app/presentation/components/alert_dialog_box.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class RegisterFormField;

// What the payment-reference dialog gives back: the means of payment and its reference.
struct PaymentMethodDetails {
    QString methodLabel;
    QString paymentReference;

    bool operator==(const PaymentMethodDetails&) const = default;
};

// Called when a field of the dialog is tapped, with the dialog, the field's line and the field's
// label: the host screen may open its own on-screen keyboard there.
using PaymentFieldTap = std::function<QCoro::Task<>(QWidget* context, QLineEdit* field, QString fieldLabel)>;

// The small dialog that asks for a payment's reference ("Référence du paiement", required) and,
// when askLabel, the name of the means of payment first ("Moyen de paiement", optional). Titled
// by label, with a close button that leaves without a result. "Valider" (or Enter in the
// reference) closes it with the trimmed label (the method key when none was asked or typed) and
// the trimmed reference.
class PaymentReferenceDialog : public AlertDialogBox {
    Q_OBJECT
public:
    PaymentReferenceDialog(const QString& methodKey, const QString& label, bool askLabel,
                           PaymentFieldTap onFieldTap = {}, QWidget* parent = nullptr);

    RegisterFormField* referenceField() const { return m_reference; }
    RegisterFormField* labelField() const { return m_label; }

    // Checks the form and, when it passes, closes the dialog with its details.
    void _submit();

    // The details carried by a closing result; none for a close without one.
    static std::optional<PaymentMethodDetails> detailsOf(const QVariant& result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString m_methodKey;
    bool m_askLabel;
    PaymentFieldTap m_onFieldTap;
    RegisterFormField* m_reference;
    RegisterFormField* m_label = nullptr;
};

// Shows the payment-reference dialog over context's navigator and waits for it: the details, or
// none when it was closed (or context is in no navigator).
QCoro::Task<std::optional<PaymentMethodDetails>> askPaymentReference(QWidget* context, QString methodKey, QString label,
                                                                     bool askLabel = false, PaymentFieldTap onFieldTap = {});
