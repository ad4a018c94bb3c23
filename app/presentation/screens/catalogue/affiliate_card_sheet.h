#pragma once

#include "app/data/models/record.h"
#include "app/presentation/screens/catalogue/create_item_sheet.h"

// The loyalty-card sheet of the create tab: one of the merchant's unassigned cards is given to
// one customer. "Créer" checks both choices and sends the affiliation (a write on the card: held
// while one of it is being checked); once it is done (its answer, or found later while the sheet
// is open) the card's reference goes to the clipboard and the sheet closes, a refusal shows the
// backend's message and keeps both choices.
class AffiliateCardSheet : public CreateItemSheet {
    Q_OBJECT
public:
    explicit AffiliateCardSheet(CreateItemScreen* tab, QWidget* parent = nullptr);

    // A card as the drop-down shows it: the bare reference for an "Activée" card, else the
    // reference and " (Inactif)".
    static QString cardText(const LoyaltyCard& card);

    static QCoro::Task<> open(CreateItemScreen& tab);

protected:
    void create() override;

private:
    void showState();
    void chooseCard(const std::optional<QString>& id);

    RegisterFormField* m_customer;
    RegisterFormField* m_card;
};
