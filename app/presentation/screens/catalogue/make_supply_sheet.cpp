/*
 * Builds the supply form on top of the create tab's state and turns it into one stock write.
 * Choices and typed text go into the tab's form, and showState() redraws the boxes, the visible
 * fields and the write's target from that state, both after a choice here and when the tab
 * announces a change. Creating validates the fields, reads the quantity back from the form and
 * hands an order for the chosen product to the base sheet.
 */
#include "app/presentation/screens/catalogue/make_supply_sheet.h"

#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/data/writes/stock_supply_write.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/utils/app_log.h"
#include "app/utils/typed_amount.h"
#include "app/utils/unawaited.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString starred(const QString& text)
{
    return text + QStringLiteral(" *");
}

QComboBox* dropDown()
{
    auto* box = new QComboBox;
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// A supplied quantity: whole, and negative to take stock out.
constexpr TypedAmount::Rules kQuantityRules{.negativeAllowed = true, .zeroAllowed = true, .decimalsAllowed = false, .money = false};

} // namespace

// Returns none when the text is acceptable. Empty passes because createAfterCheck() turns it into
// 0; "-3" passes too, while "2.5" is refused since decimals are not allowed.
std::optional<QString> MakeSupplySheet::checkQuantity(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return TypedAmount::refusal(text, kQuantityRules);
}

QString MakeSupplySheet::supplyTarget(const QString& productId)
{
    return StockSupplyWrite::target(productId);
}

MakeSupplySheet::MakeSupplySheet(CreateItemScreen* tab, QWidget* parent)
    : CreateItemSheet(tab, QStringLiteral("supplySheet"),
                      Texts::makeSupply(), parent)
    , m_category(new RegisterFormField(QStringLiteral("supplyCategory"), &CreateItemSheet::required, dropDown()))
    , m_product(new RegisterFormField(QStringLiteral("supplyProduct"), &CreateItemSheet::required, dropDown()))
    , m_noProduct(styledLabel(QStringLiteral("supplyNoProduct"), 14, QFont::Normal, std::nullopt, QStringLiteral("Aucun produit trouvé")))
{
    // The star goes on the two fields checked by required(); the quantity has none because it may
    // stay empty.
    m_category->setLabel(starred(Texts::categoryCode()));
    m_product->setLabel(starred(Texts::products()));
    // Sizes the box by its minimum contents length instead of its longest entry, so a long product
    // name does not widen the sheet.
    m_product->dropDown()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_noProduct->setAlignment(Qt::AlignCenter);
    // Bound to the form's supplyQuantity, which is where createAfterCheck() reads the text from,
    // not from the field itself.
    m_quantity = boundLine(QStringLiteral("supplyQuantity"), Texts::quantity(),
                           &CreateItemForm::supplyQuantity, &MakeSupplySheet::checkQuantity);
    m_quantity->line()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_beingChecked = styledLabel(QStringLiteral("supplyBeingChecked"), 13, QFont::Normal);
    m_beingChecked->setWordWrap(true);
    // Goes through the button instead of calling create(), because a click on a disabled button
    // does nothing: Enter obeys the same hold.
    connect(m_quantity->line(), &QLineEdit::returnPressed, this, [this] { createButton()->button()->click(); });

    connect(m_category->dropDown(), &QComboBox::currentIndexChanged, this, [this] {
        if (!m_tab)
            return;
        // The choice is handed to the tab first, since the load below takes no argument and relies
        // on what the tab already holds.
        m_tab->_onCategoryChanged(chosen(m_category->dropDown()));
        showState();
        unawaited(m_tab->getProductCategoryByCode());
    });
    connect(m_product->dropDown(), &QComboBox::currentIndexChanged, this, [this] {
        if (!m_tab)
            return;
        const std::optional<QString> id = chosen(m_product->dropDown());
        // Cleared before the search, so an empty choice or an id absent from the category's list
        // leaves no product chosen.
        form().supplyProduct.reset();
        for (const ProductModel& product : m_tab->state().productsOfCategory)
            if (id && product.productId == *id)
                form().supplyProduct = product;
        showState();
    });

    QVBoxLayout* column = content();
    column->addWidget(m_category);
    column->addWidget(m_product);
    column->addWidget(m_noProduct);
    column->addWidget(m_quantity);
    column->addWidget(m_beingChecked);
    addCreateButton();
    // Room for the product and quantity fields that show once a category and a product are chosen.
    const int spacing = column->spacing();
    // With hints of 70 for each of the three fields and a spacing of 8, the minimum is 210 + 32 =
    // 242.
    content()->parentWidget()->setMinimumHeight(m_category->sizeHint().height() + m_product->sizeHint().height()
                                                 + m_quantity->sizeHint().height() + 4 * spacing);
    connect(tab, &CreateItemScreen::stateChanged, this, &MakeSupplySheet::showState);
    write()->setNoticeLabel(m_beingChecked);
    setReplyMessageOnSuccess(true);
    // Comes last because it touches the fields and the write set up above.
    showState();
}

void MakeSupplySheet::showState()
{
    if (!m_tab)
        return;
    const CreateItemState& state = m_tab->state();
    std::vector<std::pair<QString, QString>> categories;
    for (const ProductCategoryModel& category : state.categories)
        categories.emplace_back(category.name, category.categoryCode);
    refill(m_category->dropDown(), categories, state.form.selectedCategoryCode);
    std::vector<std::pair<QString, QString>> products;
    for (const ProductModel& product : state.productsOfCategory)
        products.emplace_back(product.name, product.productId);
    const std::optional<QString> productId = state.form.supplyProduct ? std::optional<QString>(state.form.supplyProduct->productId) : std::nullopt;
    refill(m_product->dropDown(), products, productId);
    m_product->setVisible(!products.empty());
    // Exactly one of the two shows. The note also appears before a category is chosen, as long as
    // the product list is empty.
    m_noProduct->setVisible(products.empty());
    const bool productChosen = state.form.supplyProduct.has_value();
    m_quantity->setVisible(productChosen);
    // The target follows the chosen product and is empty without one. It is set before the
    // refresh, so that the button and note are brought up to date for the new product, not the
    // previous one.
    write()->setTarget(productChosen ? supplyTarget(state.form.supplyProduct->productId) : QString());
    write()->refresh();
}

// The create button's gate: the tab is tested first because the form is reached through it.
bool MakeSupplySheet::readyToCreate() const
{
    return m_tab && m_tab->state().form.supplyProduct.has_value();
}

void MakeSupplySheet::create()
{
    unawaited(createAfterCheck());
}

QCoro::Task<> MakeSupplySheet::createAfterCheck()
{
    if (!form().supplyProduct)
        co_return;
    // Each result is stored before the test so that the three checks run; joining the calls with
    // || would stop at the first failure and leave the other fields without their message.
    const bool categoryValid = m_category->validate();
    const bool productValid = m_product->validate();
    const bool quantityValid = m_quantity->validate();
    if (!categoryValid || !productValid || !quantityValid)
        co_return;
    const QString text = form().supplyQuantity;
    const std::optional<double> typed = TypedAmount::value(text, kQuantityRules);
    // Stops text that cannot be read as a quantity, which would otherwise be sent as 0 by the line
    // below.
    if (!text.isEmpty() && !typed)
        co_return;
    // "5" gives 5, "-3" gives -3 and an empty field gives 0. The cast drops no fraction, as the
    // rules refuse decimals.
    const qint64 quantity = typed ? static_cast<qint64>(*typed) : 0;
    const ProductModel product = *form().supplyProduct;
    WriteOrder order = StockSupplyWrite::order(product.productId, quantity);
    // Nothing of the sheet is touched after this wait, so it may close meanwhile without a guard
    // here.
    co_await runWrite(std::move(order));
}
