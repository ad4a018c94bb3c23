/*
 * Offers a column of cards for creating things, chosen by the user's rights when the screen is
 * built. A card opens a sheet, pushes a page or runs a hook installed from elsewhere. The first
 * time the screen is shown, several independent loads fill m_state, and they announce what they
 * bring through stateChanged. The product, category and supply sheets are opened on this screen,
 * and the shared form is cleared once they close. Each coroutine here that goes on after a wait
 * holds a QPointer to the screen and checks it before touching members again.
 */
#include "app/presentation/screens/catalogue/create_item_screen.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/data/requests/customer_requests.h"
#include "app/data/writes/catalogue_update_write.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/components/custom_app_bar.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/transparent_scroll_area.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/screens/catalogue/add_category_sheet.h"
#include "app/presentation/screens/catalogue/add_product_sheet.h"
#include "app/presentation/screens/catalogue/create_item_card.h"
#include "app/presentation/screens/catalogue/make_supply_sheet.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/catalogue/finance_operation_screen.h"
#include "app/presentation/screens/catalogue/unit_form_sheet.h"
#include "app/utils/app_log.h"
#include "app/data/permissions.h"
#include "app/utils/typed_amount.h"
#include "app/utils/unawaited.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace {

const QString kCatalog = QStringLiteral("MOB.Catalog.Dezidu");
const QString kCustomerCreate = QStringLiteral("MOB.Customer.Create");
const QString kFinanceCreate = QStringLiteral("MOB.Finance.Create");
const QString kCrm = QStringLiteral("CRM");

// A free function, so a coroutine can log its error before it knows whether the screen still
// exists. The message has to bring its own separator, as the error text is appended directly.
void logFailure(const char* message, const std::exception& error)
{
    qCWarning(appLog).noquote() << QString::fromLatin1(message) + QString::fromUtf8(error.what());
}

} // namespace

// One set of hooks for all instances, created at the first call. The reference is writable, which
// is how a caller installs a hook.
CreateItemScreen::Hooks& CreateItemScreen::hooks()
{
    static Hooks hooks;
    return hooks;
}

// Mirrors the four conditions under which the constructor adds cards. A new group there needs its
// condition here too, or a user holding only that right is reported as having no action.
bool CreateItemScreen::hasVisibleActions()
{
    return can(kCatalog) || hasModule(kCrm) || can(kCustomerCreate) || can(kFinanceCreate);
}

CreateItemScreen::CreateItemScreen(const AppOwners& owners, bool, QWidget* parent)
    : QWidget(parent)
    , m_owners(owners)
    , m_cards(new QVBoxLayout)
{
    setObjectName(QStringLiteral("createItemScreen"));
    // The rights are read once, here: a right gained or lost later neither adds nor removes a card
    // on an existing screen.
    if (can(kCatalog)) {
        // Titles and subtitles are passed as functions, not strings, so that retranslate() can ask
        // for them again in the new language.
        addCard(QStringLiteral("createCategoryCard"), [] { return Texts::addCategory(); }, {}, false,
                [this] { unawaited(_showAddCategoryUI()); });
        // The hook is looked up at the press, so one installed after the screen was built still
        // works.
        addCard(QStringLiteral("createPackageCard"), [] { return Texts::createAProductPackage(); }, {}, false,
                [this] { runHook(hooks().createPackage, "CreatePackageScreen"); });
        addCard(QStringLiteral("createProductCard"), [] { return Texts::addProduct(); }, {}, false,
                [this] { unawaited(_showAddProductUI()); });
        addCard(QStringLiteral("createUnitCard"), [] { return Texts::createAUnitOfMeasure(); },
                CardText([] { return Texts::decimalOrWholeCodeGeneratedAutomatically(); }), true,
                [this] { unawaited(_showCreateUnitUI()); });
        addCard(QStringLiteral("createSupplyCard"), [] { return Texts::makeSupply(); }, {}, false,
                [this] { unawaited(_showMakeSupplyUI()); });
    }
    if (hasModule(kCrm))
        addCard(QStringLiteral("createFidelityCardCard"), [] { return Texts::createFidelityCard(); }, {}, false,
                [this] { runHook(hooks().affiliateFidelityCard, "_showAffiliateFidelityCard"); });
    if (can(kCustomerCreate))
        addCard(QStringLiteral("createCustomerCard"), [] { return Texts::createACustomer(); }, {}, false,
                [this] { runHook(hooks().addCustomer, "_showAddCustomerUI"); });
    if (can(kFinanceCreate))
        addCard(QStringLiteral("createFinanceOperationCard"), [] { return Texts::makeAFinancialOperation(); },
                CardText([] { return Texts::withdrawalDepositTransferBillPayment(); }), false,
                [this] { _openFinanceOperation(); });

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("createItemCards"));
    body->setMaximumWidth(760);
    // The cards were added to a layout that had no widget yet; setting it on the body makes the
    // body their parent.
    body->setLayout(m_cards);
    m_cards->setContentsMargins(16, 16, 16, 24);
    m_cards->setSpacing(10);
    // Comes after the last card and takes the spare height, which keeps the cards at the top.
    m_cards->addStretch(1);
    auto* centred = new QWidget;
    auto* centring = new QHBoxLayout(centred);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->addWidget(body);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("createItemScroll"));
    scroll->setWidget(centred);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    makeTransparent(scroll);

    CustomAppBarOptions bar;
    m_title = styledLabel(QStringLiteral("createItemTitle"), 18, QFont::Bold);
    bar.title = m_title;
    bar.showBackBtn = false;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(customAppBar(this, bar));
    column->addWidget(scroll, 1);
    // The cards and the title are created without text, so this call gives them their first one
    // and has to follow their creation.
    retranslate();
}

void CreateItemScreen::addCard(const QString& objectName, CardText title, std::optional<CardText> subtitle, bool unitIcon,
                               std::function<void()> action)
{
    const QIcon icon = unitIcon ? iconFromPainter(35, [](QPainter& p, const QRectF& box) {
        ManagementTile::paintSymbol(p, ManagementIcon::ruler, box, appColor);
    })
                                : shellIcon(ShellIcon::addBox, appColor, 35);
    auto* card = new CreateItemCard(objectName, QString(), std::nullopt, icon);
    // With this screen as context, the connection ends with it, so the captured pointer is not
    // used afterwards.
    connect(card, &QAbstractButton::clicked, this, std::move(action));
    m_cards->addWidget(card);
    m_cardList.append(card);
    m_cardTexts.append({card, title, subtitle});
}

void CreateItemScreen::retranslate()
{
    m_title->setText(Texts::add());
    // A card without a subtitle function passes nullopt, not an empty text, and so keeps the
    // one-line layout.
    for (const CardTexts& card : m_cardTexts)
        card.card->setTexts(card.title(), card.subtitle ? std::optional<QString>((*card.subtitle)()) : std::nullopt);
}

void CreateItemScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The title is tested because retranslate() writes to it without a check of its own.
    if (event->type() == QEvent::LanguageChange && m_title)
        retranslate();
}

QList<QWidget*> CreateItemScreen::cards() const
{
    return m_cardList;
}

void CreateItemScreen::runHook(const std::function<void(CreateItemScreen&)>& hook, const char* name)
{
    // Calling an empty std::function would throw; a hook that is not installed only leaves a line
    // in the log.
    if (!hook) {
        qCInfo(appLog).noquote() << QStringLiteral("Créer: %1 is not available yet").arg(QLatin1String(name));
        return;
    }
    hook(*this);
}

void CreateItemScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loading waits for the first showing, so a screen that is built but never opened sends no
    // requests. Later showings do not load again.
    if (!m_loadsStarted)
        startLoads();
}

void CreateItemScreen::startLoads()
{
    m_loadsStarted = true;
    // The loads run side by side and may end in any order, so whoever listens to stateChanged must
    // cope with a state that is only partly filled.
    unawaited(getAllCategories());
    if (hasModule(kCrm))
        unawaited(getCardNotAssign());
    unawaited(getAllCustomers());
    unawaited(getProductCategoryByCode());
    unawaited(_loadConsigneContainers());
}

void CreateItemScreen::setBusy(bool busy)
{
    // Signalled through busyChanged alone; stateChanged is not emitted for it.
    m_state._isLoading = busy;
    emit busyChanged(busy);
}

// ---- loaders -------------------------------------------------------------------------------------

QCoro::Task<> CreateItemScreen::getAllCategories()
{
    QPointer<CreateItemScreen> self(this);
    try {
        std::optional<std::vector<ProductCategoryModel>> categories = co_await CatalogueRequests::GetAllCategoryForProductCreation();
        if (!self)
            co_return;
        // An absent list means failure, whereas an empty one is a success with nothing in it. On
        // failure the categories loaded earlier stay beside the flag.
        m_state.categoriesFailed = !categories;
        if (categories)
            m_state.categories = std::move(*categories);
        emit stateChanged();
    } catch (const std::exception& error) {
        logFailure("getAllCategories function Error: ", error);
        if (!self)
            co_return;
        m_state.categoriesFailed = true;
        emit stateChanged();
    }
}

QCoro::Task<> CreateItemScreen::getCardNotAssign()
{
    QPointer<CreateItemScreen> self(this);
    try {
        std::optional<std::vector<LoyaltyCard>> cards = co_await CustomerRequests::getCardNotAssigned();
        if (!self)
            co_return;
        if (cards)
            m_state.loyaltyCards = std::move(*cards);
    } catch (const std::exception& error) {
        logFailure("getCardNotAssign function Error: ", error);
    }
    if (!self)
        co_return;
    // Reached after a success, a missing answer or an exception alike. The count is that of the
    // cards held now, so after a failure with 3 cards from an earlier load it is still "3".
    m_state.cardCount = QString::number(m_state.loyaltyCards.size());
    emit stateChanged();
}

QCoro::Task<> CreateItemScreen::getAllCustomers()
{
    QPointer<CreateItemScreen> self(this);
    try {
        std::optional<std::vector<CustomerModel>> customers = co_await CustomerRequests::getCustomers();
        // A missing answer leaves the earlier customers in place and emits nothing.
        if (!self || !customers)
            co_return;
        m_state.customers = std::move(*customers);
        emit stateChanged();
    } catch (const std::exception& error) {
        logFailure("getAllCustomers function Error: ", error);
    }
}

QCoro::Task<> CreateItemScreen::getProductCategoryByCode()
{
    QPointer<CreateItemScreen> self(this);
    try {
        // Fetches the products of all categories; the narrowing to one category happens locally in
        // recomputeProductsOfCategory().
        std::optional<std::vector<ProductModel>> products = co_await CatalogueRequests::getAllProducts();
        if (!self || !products)
            co_return;
        m_state.allProducts = std::move(*products);
        // Must follow the replacement of allProducts, from which the category's list is copied.
        recomputeProductsOfCategory();
        // The product picked for a supply came from the former list, so the pick is dropped with
        // it.
        m_state.form.supplyProduct.reset();
        emit stateChanged();
    } catch (const std::exception& error) {
        logFailure("getProductCategoryByCode function Error: ", error);
    }
}

QCoro::Task<> CreateItemScreen::_loadConsigneContainers()
{
    QPointer<CreateItemScreen> self(this);
    try {
        const bool active = co_await CatalogueRequests::getConsigneModuleActive();
        if (!self)
            co_return;
        m_state.consigneModuleActive = active;
        // Announced before the containers are requested, so listeners learn whether the module is
        // active without waiting for the second answer.
        emit stateChanged();
        if (!active)
            co_return;
        std::optional<std::vector<ConsigneContainer>> containers = co_await CatalogueRequests::getConsigneContainers();
        if (!self)
            co_return;
        m_state.containersFailed = !containers;
        // Unlike the categories, containers loaded earlier are not kept when the answer is
        // missing: the list becomes empty and the flag tells this apart from a merchant with none.
        // An exception only sets the flag and leaves the list as it was.
        m_state.consigneContainers = containers ? std::move(*containers) : std::vector<ConsigneContainer>();
        emit stateChanged();
    } catch (const std::exception& error) {
        logFailure("_loadConsigneContainers function Error: ", error);
        if (!self)
            co_return;
        m_state.containersFailed = true;
        emit stateChanged();
    }
}

QCoro::Task<> CreateItemScreen::_loadAndAutoSelectUnits()
{
    QPointer<CreateItemScreen> self(this);
    std::optional<std::vector<BeneficiaryUnitModel>> units = co_await CatalogueRequests::loadBeneficiaryUnits();
    if (!self)
        co_return;
    // "Piece" only for a merchant the backend says has no unit, and once: a failed look-up is no
    // such answer, and an opening while it is made (or after) must not make another.
    if (units && units->empty() && !m_pieceCreated) {
        m_pieceCreated = true;
        // A write of its own: should its reply be lost, the unit is looked up, never made twice.
        if (!m_pieceWrite) {
            // Created at the first need and then reused, with the screen as owner. The empty
            // teller and tellResults(false) keep the outcome of this background write off the
            // screen.
            m_pieceWrite = new WriteAction(this, WriteAction::AfterDone::keepForm);
            m_pieceWrite->tellResults(false);
            m_pieceWrite->setTell([](const QString&, MessageKind) {});
        }
        WriteOrder order = CatalogueUpdate::unitCreationOrder(QStringLiteral("Piece"), false);
        const WriteResult made = co_await m_pieceWrite->send(std::move(order));
        if (!self)
            co_return;
        // The mark is lifted only when the write reports that nothing moved, which lets a later
        // opening try again. In any other case, an unclear outcome included, it stays and no
        // second unit is created.
        m_pieceCreated = !made.nothingMoved();
        if (made.isDone()) {
            // The list is read again so that the new unit comes with the id the backend gave it.
            // If this read fails, the code below treats it like a failed first look-up.
            units = co_await CatalogueRequests::loadBeneficiaryUnits();
            if (!self)
                co_return;
        }
    }
    if (!units) {
        qCWarning(appLog).noquote() << QStringLiteral("_loadAndAutoSelectUnits: the units could not be loaded");
        // Units of an earlier look-up can still be picked; without any, the sheet says why.
        m_state.unitsFailed = m_state.units.empty();
        // With no units at all there is nothing to select, so the method ends here. With units
        // from before, it goes on to the default choice.
        if (m_state.units.empty()) {
            emit stateChanged();
            co_return;
        }
    } else {
        m_state.unitsFailed = false;
        m_state.units = std::move(*units);
    }
    // A unit chosen while the look-up was running is kept; the default only fills an empty choice.
    if (!m_state.form.unitId) {
        if (const std::optional<BeneficiaryUnitModel> unit = _pickDefaultUnit(m_state.units))
            _applySelectedUnit(*unit);
    }
    emit stateChanged();
}

std::optional<BeneficiaryUnitModel> CreateItemScreen::_pickDefaultUnit(const std::vector<BeneficiaryUnitModel>& units)
{
    if (units.empty())
        return std::nullopt;
    // The codes are the outer loop, so "PCS" is sought in the whole list before "U" is considered:
    // a list of U then PCS gives PCS.
    for (const char* code : {"PCS", "U"})
        for (const BeneficiaryUnitModel& unit : units)
            if (unit.code.toUpper() == QLatin1String(code))
                return unit;
    // Here the units are the outer loop, so the first unit whose label contains one of the words
    // wins. For "Kilo" then "Pièces", the second is chosen.
    for (const BeneficiaryUnitModel& unit : units) {
        const QString label = unit.value.toLower();
        for (const char* word : {"piece", "pièce", "unite", "unité"})
            if (label.contains(QString::fromUtf8(word)))
                return unit;
    }
    // With neither a known code nor a known word, the first unit serves; the list is not empty at
    // this point.
    return units.front();
}

void CreateItemScreen::_applySelectedUnit(const BeneficiaryUnitModel& unit)
{
    // The four fields describe one unit and must change together: the id marks a unit as chosen,
    // and the decimal flag has to belong to the same unit.
    m_state.form.unitId = unit.id;
    m_state.form.unitCode = unit.code;
    m_state.form.unitLabel = unit.value;
    m_state.form.unitIsDecimal = unit.isDecimal;
    emit stateChanged();
}

TypedAmount::Rules CreateItemScreen::quantityRules(bool isDecimal)
{
    // A copy, so the shared quantity rules stay untouched and only the permission for decimals
    // follows the unit.
    TypedAmount::Rules rules = TypedAmount::quantity;
    rules.decimalsAllowed = isDecimal;
    return rules;
}

std::optional<rec::Number> CreateItemScreen::_parseQuantityValue(const QString& text, bool isDecimal)
{
    const std::optional<double> read = TypedAmount::value(text, quantityRules(isDecimal));
    if (!read)
        return std::nullopt;
    // The kind of number follows the unit, not the text: "12" becomes a floating-point 12 for a
    // decimal unit and an integer 12 for a whole one. For the latter the rules have already been
    // told to allow no decimals, which is what the cast relies on.
    if (isDecimal)
        return rec::Number(*read);
    return rec::Number(qint64(*read));
}

void CreateItemScreen::recomputeProductsOfCategory()
{
    // Cleared before the test, so having no category selected gives an empty list, not all the
    // products.
    m_state.productsOfCategory.clear();
    const std::optional<QString>& code = m_state.form.selectedCategoryCode;
    if (!code)
        return;
    for (const ProductModel& product : m_state.allProducts)
        if (product.productCategoryCode == *code)
            m_state.productsOfCategory.push_back(product);
}

void CreateItemScreen::_onCategoryChanged(const std::optional<QString>& code)
{
    m_state.form.selectedCategoryCode = code;
    // The product belonged to the previous category. The new code is stored first because the
    // recomputation below reads it from the form. Nothing is emitted here, so a caller that needs
    // listeners to follow must signal it.
    m_state.form.supplyProduct.reset();
    recomputeProductsOfCategory();
}

void CreateItemScreen::_clearForm()
{
    CreateItemForm& form = m_state.form;
    // Starts from a fresh form, so a field added to CreateItemForm is reset without any change
    // here; one that should survive must be copied over like the three below.
    CreateItemForm cleared;
    cleared.dateOfBirth = form.dateOfBirth;
    cleared.gender = form.gender;
    cleared.nationality = form.nationality;
    form = std::move(cleared);
    // The fresh form has no category selected, and this list has to agree with that.
    m_state.productsOfCategory.clear();
    emit stateChanged();
}

// ---- cards ---------------------------------------------------------------------------------------

QCoro::Task<> CreateItemScreen::_showAddProductUI()
{
    QPointer<CreateItemScreen> self(this);
    // Each opening asks again: an earlier failure shows only until this look-up ends.
    m_state.categoriesFailed = false;
    // Lowered before the loads start, since each load raises its own flag again if it fails.
    m_state.unitsFailed = false;
    m_state.containersFailed = false;
    unawaited(getAllCategories());
    // The unit must be empty before _loadAndAutoSelectUnits() runs, because that method leaves an
    // existing choice alone. This also drops a unit applied by a look-up that ended after the
    // previous sheet had closed.
    m_state.form.unitId.reset();
    m_state.form.unitCode.reset();
    m_state.form.unitLabel.reset();
    m_state.form.unitIsDecimal = false;
    // Started without waiting, so the sheet opens at once and the units reach it through
    // stateChanged.
    unawaited(_loadAndAutoSelectUnits());
    m_state.form.isConsigne = false;
    m_state.form.containerProductId.reset();
    m_state.form.consigneAmount.clear();
    unawaited(_loadConsigneContainers());
    // Resumes when the sheet has closed. Until then the form holds the user's entries, so clearing
    // it must come after this line.
    co_await TitledSheet::open(this, new AddProductSheet(this));
    if (self)
        _clearForm();
}

QCoro::Task<> CreateItemScreen::_showAddCategoryUI()
{
    QPointer<CreateItemScreen> self(this);
    co_await TitledSheet::open(this, new AddCategorySheet(this));
    if (self)
        _clearForm();
}

QCoro::Task<> CreateItemScreen::_showMakeSupplyUI()
{
    QPointer<CreateItemScreen> self(this);
    co_await TitledSheet::open(this, new MakeSupplySheet(this));
    if (self)
        _clearForm();
}

QCoro::Task<> CreateItemScreen::_showCreateUnitUI()
{
    QPointer<CreateItemScreen> self(this);
    const bool saved = co_await showUnitFormSheet(this);
    // A sheet closed without saving leaves the units as they were. The shared form is not cleared
    // here, unlike after the other sheets.
    if (!self || !saved)
        co_return;
    std::vector<BeneficiaryUnitModel> units = co_await CatalogueRequests::getBeneficiaryUnits();
    if (!self)
        co_return;
    m_state.units = std::move(units);
    emit stateChanged();
}

void CreateItemScreen::_openFinanceOperation()
{
    // Without a navigator above this widget, the press does nothing. The page's result is not
    // used, so nothing waits for it.
    if (Navigator* navigator = Navigator::of(this))
        unawaited(navigator->push(new FinanceOperationScreen(m_owners)));
}
