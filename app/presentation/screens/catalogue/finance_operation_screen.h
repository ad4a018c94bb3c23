#pragma once

#include "app/data/models/pos/cash_register_session_model.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class BusyButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class RegisterFormField;

// The page on which the merchant records one income ("Recette") or expense ("Dépense"): its
// category, amount, and optional description and reference. The operation goes to the storage
// location of the signed-in session and, when one is open, to the current cash-register session
// (asked of the backend when the page opens). The types and categories go to the backend by their
// French names whatever the language shown. The page closes after a successful
// recording; a refusal keeps what was entered.
class FinanceOperationScreen : public QWidget {
    Q_OBJECT
public:
    inline static const QStringList _types{QStringLiteral("Recette"), QStringLiteral("Dépense")};
    inline static const QStringList _categories{QStringLiteral("Divers"), QStringLiteral("Loyer"), QStringLiteral("Salaire"),
                                                QStringLiteral("Transport"), QStringLiteral("Electricité"),
                                                QStringLiteral("Achat Matériel")};

    explicit FinanceOperationScreen(QWidget* parent = nullptr);

    const QString& selectedType() const { return _selectedType; }
    const QString& selectedCategory() const { return _selectedCategory; }
    bool isSubmitting() const { return _isSubmitting; }
    const std::optional<CashRegisterSessionModel>& currentSession() const { return _currentSession; }
    bool sessionLoaded() const { return m_sessionLoaded; }

    QCoro::Task<> _loadCurrentSession();
    QCoro::Task<> _submit();
    // An operation sent without an answer that could not be looked up: nothing is sent again from
    // this page.
    bool isUnconfirmed() const { return m_unconfirmed; }

    // The check of the amount as typed: "Champs requis" when empty, "Montant invalide" when it
    // is not a number (a comma is not a decimal sign); any number passes.
    static std::optional<QString> checkAmount(const QString& text);

private:
    void showMessage(const QString& text, bool success);

    QString _selectedType = _types.front();
    QString _selectedCategory = _categories.front();
    bool _isSubmitting = false;
    bool m_unconfirmed = false;
    std::optional<CashRegisterSessionModel> _currentSession;
    bool m_sessionLoaded = false;

    QComboBox* m_type;
    QComboBox* m_category;
    RegisterFormField* _amountController;
    QPlainTextEdit* _descriptionController;
    QLineEdit* _referenceController;
    BusyButton* m_submit;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
