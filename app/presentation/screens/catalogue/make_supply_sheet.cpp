#include "app/presentation/screens/catalogue/make_supply_sheet.h"

#include "app/config/app_localizations.h"
#include "app/data/requests/api_requests.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/custom_button.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/screens/auth/auth_messages.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/presentation/screens/catalogue/create_item_screen.h"
#include "app/utils/typed_amount.h"
#include "app/utils/unawaited.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString starred(const char* french, const char* english)
{
    return AppLocalizations::of().choose(QString::fromUtf8(french), QString::fromUtf8(english)) + QStringLiteral(" *");
}

QComboBox* dropDown()
{
    auto* box = new QComboBox;
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// A supplied quantity: whole, and negative to take stock out.
constexpr TypedAmount::Rules kQuantityRules{.negativeAllowed = true, .zeroAllowed = true, .decimalsAllowed = false};

} // namespace

std::optional<QString> MakeSupplySheet::checkQuantity(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const TypedAmount::Reading reading = TypedAmount::read(text, kQuantityRules);
    if (reading.fault == TypedAmount::Fault::unreadable)
        return AuthMessages::invalidData();
    if (!reading.ok())
        return reading.message();
    return std::nullopt;
}

MakeSupplySheet::MakeSupplySheet(CreateItemScreen* tab, QWidget* parent)
    : CreateItemSheet(tab, QStringLiteral("supplySheet"),
                      AppLocalizations::of().choose(QStringLiteral("Faire  un approvisionnement"), QStringLiteral("Make supply")), parent)
    , m_category(new RegisterFormField(QStringLiteral("supplyCategory"), &CreateItemSheet::required, dropDown()))
    , m_product(new RegisterFormField(QStringLiteral("supplyProduct"), &CreateItemSheet::required, dropDown()))
    , m_noProduct(styledLabel(QStringLiteral("supplyNoProduct"), 14, QFont::Normal, std::nullopt, QStringLiteral("Aucun produit trouvé")))
{
    m_category->setLabel(starred("Code categorie", "Category code"));
    m_product->setLabel(starred("Produits", "Products"));
    m_product->dropDown()->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_noProduct->setAlignment(Qt::AlignCenter);
    m_quantity = boundLine(QStringLiteral("supplyQuantity"), AppLocalizations::of().choose(QStringLiteral("Quantité"), QStringLiteral("Quantity")),
                           &CreateItemForm::supplyQuantity, &MakeSupplySheet::checkQuantity);
    m_quantity->line()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_quantity->line(), &QLineEdit::returnPressed, this, [this] { createButton()->button()->click(); });

    connect(m_category->dropDown(), &QComboBox::currentIndexChanged, this, [this] {
        if (!m_tab)
            return;
        m_tab->_onCategoryChanged(chosen(m_category->dropDown()));
        showState();
        unawaited(m_tab->getProductCategoryByCode());
    });
    connect(m_product->dropDown(), &QComboBox::currentIndexChanged, this, [this] {
        if (!m_tab)
            return;
        const std::optional<QString> id = chosen(m_product->dropDown());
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
    addCreateButton();
    // Room for the product and quantity fields that show once a category and a product are chosen.
    const int spacing = column->spacing();
    content()->parentWidget()->setMinimumHeight(m_category->sizeHint().height() + m_product->sizeHint().height()
                                                 + m_quantity->sizeHint().height() + createButton()->height() + 6 * spacing);
    connect(tab, &CreateItemScreen::stateChanged, this, &MakeSupplySheet::showState);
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
    m_noProduct->setVisible(products.empty());
    const bool productChosen = state.form.supplyProduct.has_value();
    m_quantity->setVisible(productChosen);
    createButton()->button()->setEnabled(productChosen && !m_unconfirmed.contains(state.form.supplyProduct->productId));
}

void MakeSupplySheet::create()
{
    if (!form().supplyProduct)
        return;
    const bool categoryValid = m_category->validate();
    const bool productValid = m_product->validate();
    const bool quantityValid = m_quantity->validate();
    if (!categoryValid || !productValid || !quantityValid)
        return;
    const QString text = form().supplyQuantity;
    const std::optional<double> typed = TypedAmount::value(text, kQuantityRules);
    if (!text.isEmpty() && !typed)
        return;
    const qint64 quantity = typed ? static_cast<qint64>(*typed) : 0;
    const QString productId = form().supplyProduct->productId;
    if (m_unconfirmed.contains(productId))
        return;
    unawaited(runCreation([self = QPointer<MakeSupplySheet>(this), quantity, productId,
                           name = form().supplyProduct->name]() { return supply(self, quantity, productId, name); },
                          "isSuccess", true));
}

// The supply request; its operation always answers with a map. A supply whose reply was lost
// may have added the stock: the product is not offered again in this sheet, and the note says
// to check its stock first.
QCoro::Task<std::optional<rec::Json>> MakeSupplySheet::supply(QPointer<MakeSupplySheet> self, qint64 quantity, QString productId,
                                                              QString productName)
{
    rec::Json reply = co_await ApiRequests::makeSupply(quantity, productId);
    if (CatalogueMessages::replyIsTrue(reply, "unconfirmed")) {
        reply["message"] = rec::toStd(AppLocalizations::of().choose(
            QStringLiteral("Approvisionnement non confirmé : vérifiez le stock de %1 avant de recommencer"),
            QStringLiteral("Supply not confirmed: check the stock of %1 before trying again")).arg(productName));
        if (self) {
            self->m_unconfirmed.insert(productId);
            self->showState();
        }
    }
    co_return std::optional<rec::Json>(std::move(reply));
}
