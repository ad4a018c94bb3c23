#pragma once

#include "app/data/models/pos/cash_register_session_model.h"
#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/state/app_owners.h"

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
class WriteAction;

// The page on which the merchant records one income ("Recette") or expense ("Dépense"): its
// category, amount, and optional description and reference. The operation goes to the storage
// location of the signed-in session and, when one is open, to the register's current session as
// its one owner (CashRegisterSessionProvider) holds it: read again when the page opens and when
// the operation is sent, so that a session opened or closed on another screen or till since is
// the one used. When the owner cannot tell the session (no answer), nothing is sent and the page
// says why. The types and categories go to the backend by their
// French names whatever the language shown. The page closes once the operation is recorded, by
// its answer or found later while the page is open; a refusal keeps what was entered. While one
// is being checked nothing is sent again from the page.
class FinanceOperationScreen : public QWidget {
    Q_OBJECT
public:
    inline static const QStringList _types{QStringLiteral("Recette"), QStringLiteral("Dépense")};
    inline static const QStringList _categories{QStringLiteral("Divers"), QStringLiteral("Loyer"), QStringLiteral("Salaire"),
                                                QStringLiteral("Transport"), QStringLiteral("Electricité"),
                                                QStringLiteral("Achat Matériel")};

    explicit FinanceOperationScreen(const AppOwners& owners, QWidget* parent = nullptr);

    const QString& selectedType() const { return _selectedType; }
    const QString& selectedCategory() const { return _selectedCategory; }
    bool isSubmitting() const { return _isSubmitting; }
    // The open session the owner holds, none when none is known open.
    std::optional<CashRegisterSessionModel> currentSession() const;
    // The page's first read of the session has ended.
    bool sessionLoaded() const { return m_sessionLoaded; }

    QCoro::Task<> _loadCurrentSession();
    QCoro::Task<> _submit();
    // An operation sent without an answer that could not be looked up: nothing is sent again from
    // this page.
    bool isUnconfirmed() const;

    // The check of the amount as typed: "Champs requis" when empty, "Montant invalide" when it
    // is not a number (a comma is not a decimal sign); any number passes.
    static std::optional<QString> checkAmount(const QString& text);

private:
    void showMessage(const QString& text, bool success);

    AppOwners m_owners;
    QString _selectedType = _types.front();
    QString _selectedCategory = _categories.front();
    bool _isSubmitting = false;
    bool m_sessionLoaded = false;

    QComboBox* m_type;
    QComboBox* m_category;
    RegisterFormField* _amountController;
    QPlainTextEdit* _descriptionController;
    QLineEdit* _referenceController;
    BusyButton* m_submit;
    WriteAction* m_write;
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
