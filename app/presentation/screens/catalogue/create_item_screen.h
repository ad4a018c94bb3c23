#pragma once

#include "app/presentation/components/rich_keyboard_aware_mixin.h"
#include "app/presentation/screens/catalogue/create_item_state.h"
#include "app/presentation/state/app_owners.h"
#include "app/utils/typed_amount.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class WriteAction;
class CreateItemCard;
class QLabel;
class QVBoxLayout;

// The "Créer"/"Add" tab of the point-of-sale module: a column of action cards, by right and
// module, from which the merchant creates categories, products, units, packages, customers and
// loyalty-card affiliations, restocks a product or records a finance operation. The tab's own
// sheets are bottom sheets over the window; each works on the tab's state (the lists loaded
// from the backend, the form values, the busy flag), and the form is reset whenever one closes.
// The lists load once the tab is first shown, each failure logged and the previous list kept.
class CreateItemScreen : public QWidget {
    Q_OBJECT
public:
    explicit CreateItemScreen(const AppOwners& owners, bool isSelected = false, QWidget* parent = nullptr);

    // Whether at least one card shows for the signed-in session: catalogue management, the CRM
    // module (always on without a module list), customer creation or finance operations.
    static bool hasVisibleActions();

    // Where the cards of screens and sheets that live elsewhere join: a card whose action is not
    // set only writes a log line.
    struct Hooks {
        std::function<void(CreateItemScreen&)> createPackage;         // "Créer un package de produit"
        std::function<void(CreateItemScreen&)> addCustomer;           // "Créer un client"
        std::function<void(CreateItemScreen&)> affiliateFidelityCard; // "Créer une carte de fidelité"
    };
    static Hooks& hooks();

    CreateItemState& state() { return m_state; }
    const CreateItemState& state() const { return m_state; }
    // The cards shown, in order.
    QList<QWidget*> cards() const;
    bool loadsStarted() const { return m_loadsStarted; }

    // Loaders: each replaces its list with the answer and keeps it when there is none.
    QCoro::Task<> getAllCategories();
    QCoro::Task<> getCardNotAssign();
    QCoro::Task<> getAllCustomers();
    QCoro::Task<> getProductCategoryByCode();
    QCoro::Task<> _loadConsigneContainers();
    // The units; when the backend answers that there is none, the whole-number unit "Piece" is
    // created first (never after a failed look-up, never twice at once). Chooses the default
    // unit when none is chosen yet.
    QCoro::Task<> _loadAndAutoSelectUnits();

    // The unit a new product gets unless the merchant chooses another: the first with the code
    // PCS, else U, else the first whose name speaks of a piece or a unit, else the first.
    static std::optional<BeneficiaryUnitModel> _pickDefaultUnit(const std::vector<BeneficiaryUnitModel>& units);
    void _applySelectedUnit(const BeneficiaryUnitModel& unit);
    // How a typed quantity is read: decimals ("," or ".") only for a decimal unit.
    static TypedAmount::Rules quantityRules(bool isDecimal);
    // A typed quantity under those rules; for a whole-number unit given as an integer.
    static std::optional<rec::Number> _parseQuantityValue(const QString& text, bool isDecimal);
    void _onCategoryChanged(const std::optional<QString>& code);
    void _clearForm();

    QCoro::Task<> _showAddProductUI();
    QCoro::Task<> _showAddCategoryUI();
    QCoro::Task<> _showMakeSupplyUI();
    QCoro::Task<> _showCreateUnitUI();
    void _openFinanceOperation();

    void setBusy(bool busy);

signals:
    // A list or the chosen unit changed: open sheets show it again.
    void stateChanged();
    // The busy flag changed.
    void busyChanged(bool busy);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A text of a card, read in the language in force.
    using CardText = QString (*)();
    void addCard(const QString& objectName, CardText title, std::optional<CardText> subtitle, bool unitIcon,
                 std::function<void()> action);
    // The title and the cards in the active language (again after a language switch).
    void retranslate();
    void runHook(const std::function<void(CreateItemScreen&)>& hook, const char* name);
    void startLoads();
    void recomputeProductsOfCategory();

    AppOwners m_owners;
    CreateItemState m_state;
    QVBoxLayout* m_cards;
    QList<QWidget*> m_cardList;
    struct CardTexts {
        CreateItemCard* card;
        CardText title;
        std::optional<CardText> subtitle;
    };
    QList<CardTexts> m_cardTexts;
    QLabel* m_title = nullptr;
    bool m_loadsStarted = false;
    bool m_pieceCreated = false; // "Piece" made (or being made) by this tab
    WriteAction* m_pieceWrite = nullptr; // the "Piece" unit made for a merchant without units
    // Follows the scanner's keyboard mode: each change it announces redraws the screen.
    RichKeyboardAwareMixin m_keyboardAware{this, [this] { update(); }};
};
