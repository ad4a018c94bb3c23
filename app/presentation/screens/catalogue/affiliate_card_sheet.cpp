/*
 * Pairs one customer with one loyalty card and sends the pairing as a write. Both drop-downs are
 * filled from the tab's state and write each choice back into the tab's form, so create() reads
 * the form for its values and uses the widgets only for validation. Choosing a card also records
 * its reference and points the write at that card, which has to happen before create() can send
 * anything. The form belongs to the tab and outlives the sheet, so open() clears it once the sheet
 * has ended.
 */
#include "app/presentation/screens/catalogue/affiliate_card_sheet.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/writes/catalogue_update_write.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/utils/app_log.h"
#include "app/utils/unawaited.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace {

RegisterFormField* requiredDropDown(const QString& objectName)
{
    auto* box = new QComboBox;
    box->setCursor(Qt::PointingHandCursor);
    // The width hint follows the minimum contents length and not the entries, so a long customer
    // name can't widen the sheet.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return new RegisterFormField(objectName, &CreateItemSheet::required, box);
}

} // namespace

AffiliateCardSheet::AffiliateCardSheet(CreateItemScreen* tab, QWidget* parent)
    : CreateItemSheet(tab, QStringLiteral("affiliateCardSheet"), Texts::loyaltyCard(), parent)
    , m_customer(requiredDropDown(QStringLiteral("affiliateCardCustomer")))
    , m_card(requiredDropDown(QStringLiteral("affiliateCardCard")))
{
    m_customer->setLabel(Texts::customer() + QStringLiteral(" *"));
    connect(m_customer->dropDown(), &QComboBox::currentIndexChanged, this, [this] {
        if (m_tab)
            form().customerId = chosen(m_customer->dropDown());
    });
    connect(m_card->dropDown(), &QComboBox::currentIndexChanged, this, [this] {
        if (m_tab)
            chooseCard(chosen(m_card->dropDown()));
    });
    QVBoxLayout* column = content();
    column->addWidget(m_customer);
    column->addWidget(m_card);
    addCreateButton();
    // The affiliation of the card chosen: its own words, or "Succès !", once done; the card's
    // reference goes to the clipboard then, once.
    write()->setDoneText([](const WriteResult& result) {
        // The answer's errorMessage is used only when the record is an object and the text isn't
        // blank; "  " falls back to the success text.
        const std::optional<QString> own =
            result.record.is_object() ? rec::optText(rec::at(result.record, "errorMessage")) : std::nullopt;
        return own && !own->trimmed().isEmpty() ? *own : CatalogueMessages::success();
    });
    // The reference comes from the identity of the write that was sent, not from the form, whose
    // choice may have changed since. An empty one leaves the clipboard as it was.
    write()->setFollowUp([](const rec::Json&, const UnsettledWrite& write) {
        const QString reference = rec::anyTextOr(rec::at(write.identity, "cardReference"));
        if (!reference.isEmpty())
            QGuiApplication::clipboard()->setText(reference);
    });
    connect(tab, &CreateItemScreen::stateChanged, this, &AffiliateCardSheet::showState);
    showState();
}

QString AffiliateCardSheet::cardText(const LoyaltyCard& card)
{
    // The match is exact: any other value, an empty one included, gets the inactive suffix.
    if (card.active == QStringLiteral("Activée"))
        return card.reference;
    return card.reference + QStringLiteral(" (") + Texts::inactive() + QStringLiteral(")");
}

// Runs once from the constructor and again on each stateChanged. The ids kept in the form are
// handed to refill() with the new entries, so the choice is taken from the form and not from the
// old list.
void AffiliateCardSheet::showState()
{
    if (!m_tab)
        return;
    const CreateItemState& state = m_tab->state();
    std::vector<std::pair<QString, QString>> customers;
    for (const CustomerModel& customer : state.customers)
        customers.emplace_back(customer.firstname + QLatin1Char(' ') + customer.name, customer.customerid);
    refill(m_customer->dropDown(), customers, state.form.customerId);
    std::vector<std::pair<QString, QString>> cards;
    for (const LoyaltyCard& card : state.loyaltyCards)
        cards.emplace_back(cardText(card), card.loyaltycardid);
    refill(m_card->dropDown(), cards, state.form.loyaltyCardId);
    m_card->setLabel(Texts::loyaltyCard() + QStringLiteral(" * (") + state.cardCount + QStringLiteral(")"));
}

void AffiliateCardSheet::chooseCard(const std::optional<QString>& id)
{
    CreateItemForm& values = form();
    values.loyaltyCardId = id;
    // Reset before the early return below, so a cleared choice can't keep the previous card's
    // reference.
    values.cardReference.reset();
    write()->setTarget(id ? CatalogueUpdate::cardTarget(*id) : QString());
    const std::vector<LoyaltyCard>& cards = m_tab->state().loyaltyCards;
    // front() below needs a non-empty list. On this return the reference stays unset, and create()
    // then sends nothing.
    if (!id || cards.empty())
        return;
    const LoyaltyCard* card = &cards.front();
    for (const LoyaltyCard& candidate : cards)
        if (candidate.loyaltycardid == *id) {
            card = &candidate;
            break;
        }
    values.cardReference = card->reference;
    qCInfo(appLog).noquote() << QStringLiteral("Selected Card ID: ") + card->loyaltycardid;
    qCInfo(appLog).noquote() << QStringLiteral("Selected Card Reference: ") + card->reference;
}

void AffiliateCardSheet::create()
{
    // Both fields are validated before either result is tested; joining the calls with && would
    // skip the card's check when the customer is missing.
    const bool customerValid = m_customer->validate();
    const bool cardValid = m_card->validate();
    if (!customerValid || !cardValid)
        return;
    const CreateItemForm& values = form();
    const QString reference = values.cardReference.value_or(QString());
    const QString cardId = values.loyaltyCardId.value_or(QString());
    const QString customerId = values.customerId.value_or(QString());
    qCInfo(appLog).noquote() << QStringLiteral("Card Reference: ") + reference + QStringLiteral("; LoyaltyCardId: ") + cardId
                                    + QStringLiteral("; CustomerId: ") + customerId;
    // Valid drop-downs don't guarantee a reference, since chooseCard() leaves it unset when the
    // card list is empty.
    if (reference.isEmpty() || cardId.isEmpty() || customerId.isEmpty())
        return;
    unawaited(runWrite(CatalogueUpdate::cardAffiliationOrder(reference, cardId, customerId)));
}

QCoro::Task<> AffiliateCardSheet::open(CreateItemScreen& tab)
{
    // The tab may be destroyed while the coroutine is suspended on the sheet, so it is checked
    // again before its form is cleared.
    QPointer<CreateItemScreen> self(&tab);
    co_await TitledSheet::open(&tab, new AffiliateCardSheet(&tab));
    if (self)
        self->_clearForm();
}
