/*
 * Fills a form from an existing product and sends the edited values as one write. The constructor
 * builds the sections, then starts loads for units, containers and catalogue. The chosen unit,
 * container and parent live in members and not in the widgets, so a list can be rebuilt when its
 * load ends without losing the choice. On saving, _submit validates the fields, request() turns
 * them into a model or a refusal text, and save() sends the model. The stock goes its own way: the
 * field's number counts only when its text was changed.
 */
#include "app/presentation/screens/catalogue/edit_product_screen.h"

#include "app/config/app_colors.h"
#include "app/config/app_localizations.h"
#include "app/config/app_texts.h"
#include "app/data/requests/catalogue_requests.h"
#include "app/data/writes/catalogue_update_write.h"
#include "app/data/writes/product_edit_write.h"
#include "app/data/writes/stock_supply_write.h"
#include "app/data/writes/write_notices.h"
#include "app/presentation/components/unsettled_write_prompts.h"
#include "app/presentation/components/write_action.h"
#include "app/presentation/navigation/navigator.h"
#include "app/presentation/state/pos_catalogue.h"
#include "app/presentation/components/busy_button.h"
#include "app/presentation/components/painted_icons.h"
#include "app/presentation/components/styled_label.h"
#include "app/presentation/components/toggle_switch.h"
#include "app/presentation/custom_painters/shell_icons.h"
#include "app/presentation/screens/auth/register_form_field.h"
#include "app/presentation/screens/catalogue/add_product_sheet.h"
#include "app/presentation/screens/catalogue/management_tile.h"
#include "app/presentation/screens/catalogue/unit_picker_sheet.h"
#include "app/presentation/screens/catalogue/catalogue_messages.h"
#include "app/presentation/screens/catalogue/standard_units.h"
#include "app/utils/typed_amount.h"
#include "app/utils/unawaited.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A price or a deposit as the shared amount reader reads money (whole francs, blanks grouping
// by three, never negative, never too long); none otherwise.
std::optional<double> readPrice(const QString& text)
{
    return TypedAmount::value(text);
}

// Why a price field cannot take what it holds, in words; nothing for an empty field (each field
// decides whether it may stay empty) or one that reads.
std::optional<QString> refusedPrice(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return TypedAmount::refusal(text);
}

QString noneText()
{
    return Texts::none();
}

RegisterFormField* field(const QString& objectName, const QString& label, RegisterFormField::Validator validator = {},
                         const QString& text = {})
{
    auto* line = new RegisterFormField(objectName, std::move(validator));
    line->setLabel(label);
    line->line()->setText(text);
    return line;
}

RegisterFormField* decimalField(const QString& objectName, const QString& label, const QString& text,
                                RegisterFormField::Validator validator = {})
{
    RegisterFormField* line = field(objectName, label, std::move(validator), text);
    // This is a hint to on-screen keyboards; a physical one can still type letters, so the
    // validator remains necessary.
    line->line()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return line;
}

// What a price field holding the recorded price shows; empty without one.
QString priceText(const std::optional<rec::Number>& number)
{
    return number ? TypedAmount::fieldText(number->toDouble()) : QString();
}

// Two fields side by side.
QWidget* pair(QWidget* left, QWidget* right)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // Equal stretch gives both fields the same width, and the top alignment keeps them level when
    // one is taller than the other.
    line->addWidget(left, 1, Qt::AlignTop);
    line->addWidget(right, 1, Qt::AlignTop);
    return row;
}

// Selects the entry whose data is value (the first, "— Aucun —", for none).
void selectData(QComboBox* box, const std::optional<QString>& value)
{
    // findData gives -1 for a value that is not listed; max lifts that to 0, so an unknown value
    // selects the first entry just as no value does.
    const int found = value ? box->findData(*value) : 0;
    box->setCurrentIndex(std::max(0, found));
}

} // namespace

// The base is initialised first, so imageUrl is read before product is moved into m_product. The
// unit, decimal flag, container and parent are then copied from m_product, which must therefore
// stay declared before them.
EditProductScreen::EditProductScreen(ProductModel product, QWidget* parent)
    : CatalogueEditPage(QStringLiteral("editProductScreen"), product.imageUrl, 120, parent)
    , m_product(std::move(product))
    , m_unit{m_product.beneficiaryUnitId, m_product.beneficiaryUnitCode, m_product.beneficiaryUnitValue}
    , m_isDecimal(m_product.isDecimal)
    , m_containerId(m_product.containerProductId)
    , m_parentId(m_product.parentProductId)
{
    const QString name = Texts::name();
    // The message for a blank name is the field's own label. It is captured by value because the
    // validator lives on after the constructor has returned.
    m_name = field(QStringLiteral("editProductName"), name, [name](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return name;
        return std::nullopt;
    }, m_product.name);
    m_description = new QPlainTextEdit(m_product.description.value_or(QString()));
    m_description->setObjectName(QStringLiteral("editProductDescription"));
    m_description->setFixedHeight(3 * m_description->fontMetrics().lineSpacing() + 18);
    const QString selling = Texts::sellingPrice();
    m_sellingPrice = decimalField(QStringLiteral("editProductSellingPrice"), selling, TypedAmount::fieldText(m_product.sellingPrice.toDouble()),
                                  [selling](const QString& text) -> std::optional<QString> {
                                      // A blank selling price is refused here, since refusedPrice
                                      // lets an empty text pass.
                                      if (text.trimmed().isEmpty())
                                          return selling;
                                      return refusedPrice(text);
                                  });
    // The cost price may stay blank: refusedPrice accepts that, and request() then leaves
    // coastPrice unset.
    m_costPrice = decimalField(QStringLiteral("editProductCostPrice"), Texts::costPrice(), TypedAmount::fieldText(m_product.coastPrice.toDouble()),
                               &refusedPrice);
    // The stock the backend reports may be below 0 (sold beyond what was counted): only a new
    // quantity typed by the merchant is refused when negative.
    m_quantity = decimalField(QStringLiteral("editProductQuantity"), Texts::quantity(), m_product.quantity.toString(),
                              [this](const QString& text) -> std::optional<QString> {
                                  // An untouched text passes whatever it holds: a reported stock
                                  // of "-3" does not block the save, but changing it to "-4"
                                  // brings in the stock rules, which refuse it.
                                  if (!stockTyped())
                                      return std::nullopt;
                                  return TypedAmount::refusal(text, stockRules());
                              });
    m_minimumPrice = decimalField(QStringLiteral("editProductMinimumPrice"), Texts::minimumPrice(), priceText(m_product.minimumPrice),
                                  [this](const QString& text) -> std::optional<QString> {
                                      // The field's own refusal comes first, then the comparison.
                                      // With a selling price of 500, a minimum of 600 is refused
                                      // and one of 500 is accepted. When either price is blank or
                                      // unreadable the comparison is skipped, as the selling price
                                      // field reports its own trouble.
                                      if (const std::optional<QString> refused = refusedPrice(text))
                                          return refused;
                                      const std::optional<double> minimum = readPrice(text);
                                      const std::optional<double> sellingPrice = readPrice(m_sellingPrice->value());
                                      if (minimum && sellingPrice && *minimum > *sellingPrice)
                                          return AddProductSheet::minimumAboveSellingText();
                                      return std::nullopt;
                                  });
    // The minimum's verdict depends on the selling price too. Raising that price from 500 to 700
    // makes a minimum of 600 acceptable, so the minimum has to be judged again at each change.
    connect(m_sellingPrice->line(), &QLineEdit::textChanged, m_minimumPrice, &RegisterFormField::revalidate);
    m_isSellable = new ToggleSwitch(QStringLiteral("editProductSellable"));
    m_isSellable->setChecked(m_product.isSellable);
    m_isService = new ToggleSwitch(QStringLiteral("editProductService"));
    m_isService->setChecked(m_product.isService);

    auto* descriptionBlock = new QWidget;
    auto* descriptionColumn = new QVBoxLayout(descriptionBlock);
    descriptionColumn->setContentsMargins(0, 0, 0, 0);
    descriptionColumn->addWidget(styledLabel(QStringLiteral("editProductDescriptionLabel"), 14, QFont::Medium, std::nullopt,
                                             Texts::description()));
    descriptionColumn->addWidget(m_description);

    QVBoxLayout* column = form();
    column->addWidget(m_name);
    column->addWidget(descriptionBlock);
    column->addWidget(pair(m_sellingPrice, m_costPrice));
    column->addWidget(pair(m_quantity, m_minimumPrice));
    column->addWidget(_buildUnitPicker());
    column->addWidget(formCard(QStringLiteral("editProductFlags"),
                               {switchRow(QStringLiteral("editProductSellableRow"), Texts::sellable(), std::nullopt, m_isSellable),
                                switchRow(QStringLiteral("editProductServiceRow"), Texts::serviceSwitch(), std::nullopt, m_isService)}));
    column->addWidget(_buildConsigneSection());
    column->addWidget(_buildParentSection());
    finish();
    // A save or a supply of the product being checked holds Save.
    setWriteTarget(StockSupplyWrite::target(m_product.productId));

    // Shows the product's own values without waiting for a reply. The loads come last because a
    // QCoro task runs at once up to its first wait, and what they refresh must already be built.
    showUnit();
    showConsigne();
    unawaited(_loadUnits());
    unawaited(_loadConsigneContainers());
    unawaited(_loadCatalogProducts());
}

// ---- start-up loads ---------------------------------------------------------------------------

QCoro::Task<> EditProductScreen::_loadUnits()
{
    // The page may be closed while the request is under way, so self is checked after the wait and
    // before any member is used.
    QPointer<EditProductScreen> self(this);
    std::vector<BeneficiaryUnitModel> units = co_await CatalogueRequests::getBeneficiaryUnits();
    if (!self)
        co_return;
    // Nothing is redrawn here: the picker sheet is handed m_units when it opens, and the unit box
    // shows m_unit.
    m_units = std::move(units);
    // Counts loads that ended, not different lists; the reload after a unit was created raises it
    // again.
    ++m_finishedLoads;
}

QCoro::Task<> EditProductScreen::_loadConsigneContainers()
{
    QPointer<EditProductScreen> self(this);
    const bool active = co_await CatalogueRequests::getConsigneModuleActive();
    if (!self)
        co_return;
    m_consigneModuleActive = active;
    // The section appears as soon as the module is known to be active, before the containers
    // arrive. Until then the box offers "none" and the container the product already has.
    showConsigne();
    if (active) {
        std::optional<std::vector<ConsigneContainer>> containers = co_await CatalogueRequests::getConsigneContainers();
        // Each wait is a new chance for the page to close, so the check is repeated after the
        // second one.
        if (!self)
            co_return;
        // A missing reply is handled as an empty list; fillContainerChoices still keeps the
        // current container among the entries.
        m_containers = containers ? std::move(*containers) : std::vector<ConsigneContainer>();
        fillContainerChoices();
    }
    ++m_finishedLoads;
}

QCoro::Task<> EditProductScreen::_loadCatalogProducts()
{
    QPointer<EditProductScreen> self(this);
    std::optional<std::vector<ProductModel>> products = co_await CatalogueRequests::getAllProducts();
    if (!self)
        co_return;
    // Without a reply the catalogue is empty, and the current parent stays selectable through an
    // entry of its own.
    m_catalogue = products ? std::move(*products) : std::vector<ProductModel>();
    // Selects again from m_parentId, so a parent picked before the reply came is kept.
    fillParentChoices();
    ++m_finishedLoads;
}

// ---- unit -------------------------------------------------------------------------------------

QWidget* EditProductScreen::_buildUnitPicker()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(styledLabel(QStringLiteral("editProductUnitCaption"), 14, QFont::Medium, std::nullopt, Texts::unitOfMeasure2()));

    m_unitBox = new QPushButton;
    m_unitBox->setObjectName(QStringLiteral("editProductUnitBox"));
    m_unitBox->setMinimumHeight(48);
    m_unitBox->setCursor(Qt::PointingHandCursor);
    m_unitBox->setIcon(iconFromPainter(20, [](QPainter& p, const QRectF& box) {
        ManagementTile::paintSymbol(p, ManagementIcon::ruler, box, appColor);
    }));
    // The right padding keeps the text clear of the button laid inside: 32 wide plus the layout's
    // right margin of 8 makes 40, which leaves 4 of the 44 as a gap.
    m_unitBox->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 44px 0 12px; border: 1px solid rgba(128,128,128,0.5);"
                                            " border-radius: 10px; background: transparent; }"));
    connect(m_unitBox, &QPushButton::clicked, this, [this] { unawaited(_showUnitPickerSheet()); });
    m_unitClear = new QPushButton;
    m_unitClear->setObjectName(QStringLiteral("editProductUnitClear"));
    m_unitClear->setFixedSize(32, 32);
    m_unitClear->setFlat(true);
    m_unitClear->setCursor(Qt::PointingHandCursor);
    m_unitClear->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    // Dropping the unit also drops the permission for decimals, so a newly typed stock has to be
    // whole from then on.
    connect(m_unitClear, &QPushButton::clicked, this, [this] {
        m_unit = {};
        m_isDecimal = false;
        showUnit();
    });
    auto* inBox = new QHBoxLayout(m_unitBox);
    inBox->setContentsMargins(0, 0, 8, 0);
    inBox->addStretch(1);
    inBox->addWidget(m_unitClear);
    column->addWidget(m_unitBox);

    m_unitInfo = new QWidget;
    m_unitInfo->setObjectName(QStringLiteral("editProductUnitInfo"));
    auto* info = new QHBoxLayout(m_unitInfo);
    info->setContentsMargins(4, 0, 4, 0);
    auto* infoIcon = new QLabel;
    infoIcon->setPixmap(shellIcon(ShellIcon::error, QColor(Qt::gray), 16).pixmap(16, 16));
    m_unitInfoText = styledLabel(QStringLiteral("editProductUnitInfoText"), 12, QFont::Normal, QColor(Qt::gray));
    m_unitDecimal = new ToggleSwitch(QStringLiteral("editProductUnitDecimal"));
    m_unitDecimal->setEnabled(false); // follows the unit only
    info->addWidget(infoIcon);
    info->addWidget(m_unitInfoText, 1);
    info->addWidget(m_unitDecimal);
    column->addWidget(m_unitInfo);
    return block;
}

// A value "Litre" with the code "L" reads "Litre (L)"; without a code the value stands alone. The
// "no unit" text needs id, value and code all to be missing.
QString EditProductScreen::unitLabel() const
{
    if (!m_unit.id && !m_unit.value && !m_unit.code)
        return Texts::noUnit();
    const QString value = m_unit.value.value_or(QString());
    return m_unit.code ? value + QStringLiteral(" (") + *m_unit.code + QStringLiteral(")") : value;
}

// Redraws the unit block from m_unit and m_isDecimal. Code that changes either of them has to call
// this afterwards, or the box, the hint and the switch keep showing the former unit.
void EditProductScreen::showUnit()
{
    const bool chosen = m_unit.id || m_unit.value || m_unit.code;
    m_unitBox->setText(unitLabel());
    QPalette palette = m_unitBox->palette();
    // The local variable hides the palette() method, hence this->. The normal text colour comes
    // from the page because the box's own may still be the gray set when no unit was chosen.
    palette.setColor(QPalette::ButtonText, chosen ? this->palette().color(QPalette::WindowText) : QColor(Qt::gray));
    m_unitBox->setPalette(palette);
    // One button plays two parts: a cross that clears a chosen unit, or a disabled arrow when
    // there is nothing to clear.
    m_unitClear->setIcon(chosen ? shellIcon(ShellIcon::close, QColor(Qt::gray), 18) : paintedIcon(PaintedIcon::arrowDropDown, QColor(Qt::gray), 22));
    m_unitClear->setEnabled(chosen);
    m_unitInfo->setVisible(chosen);
    m_unitInfoText->setText(m_isDecimal ? Texts::decimalQuantityAllowed() : Texts::wholeQuantity());
    m_unitDecimal->setChecked(m_isDecimal);
}

QCoro::Task<> EditProductScreen::_showUnitPickerSheet()
{
    QPointer<EditProductScreen> self(this);
    const UnitPickerSheet::Choice choice = co_await UnitPickerSheet::pickOrCreate(this, m_units, m_unit.id);
    if (!self)
        co_return;
    // The sheet ends in one of three ways: a wish to create a unit, a picked unit, or neither, in
    // which case the form stays as it was.
    if (choice.create) {
        co_await _showStandardUnitCreationSheet();
        co_return;
    }
    if (choice.unit) {
        // The decimal flag is taken over together with the unit, since stockRules() reads it when
        // the quantity is checked.
        m_unit = {choice.unit->id, choice.unit->code, choice.unit->value};
        m_isDecimal = choice.unit->isDecimal;
        showUnit();
    }
}

QCoro::Task<> EditProductScreen::_showStandardUnitCreationSheet()
{
    QPointer<EditProductScreen> self(this);
    const std::optional<int> entry = co_await StandardUnitSheet::pick(this);
    // No entry means that nothing was picked, and the present unit stays.
    if (self && entry)
        co_await _createAndSelectStandardUnit(*entry);
}

QCoro::Task<> EditProductScreen::_createAndSelectStandardUnit(int entry)
{
    QPointer<EditProductScreen> self(this);
    // entry is used directly as an index, so it must be a position in kStandardUnits.
    const StandardUnit& unit = kStandardUnits[size_t(entry)];
    const QString value = QString::fromLatin1(unit.value);
    // A write of its own: should its reply be lost, the unit is looked up, never made twice.
    if (!m_unitWrite) {
        // keepForm, because a created unit is one step within the form and must not close it. The
        // action is made at the first need and reused for later units.
        m_unitWrite = new WriteAction(this, WriteAction::AfterDone::keepForm);
        m_unitWrite->setRefusedText(Texts::errorWhileCreatingTheUnit());
        m_unitWrite->setTell(CatalogueMessages::writeTeller(this));
    }
    const WriteResult made = co_await m_unitWrite->send(CatalogueUpdate::unitCreationOrder(value, false));
    // Unless the write is done, the unit chosen before remains.
    if (!self || !made.isDone())
        co_return;
    const QString id = rec::anyTextOr(rec::at(made.record, "id"));
    // Without an id the new unit cannot be selected here. The list is read again instead, so that
    // it can be chosen from the picker.
    if (id.isEmpty()) {
        co_await _loadUnits();
        co_return;
    }
    // The new unit is selected and shown from what is already known, before the reload, so the box
    // does not wait for the list.
    m_unit = {id, QString::fromLatin1(unit.code), value};
    m_isDecimal = false;
    showUnit();
    co_await _loadUnits();
}

// ---- deposit and parent -----------------------------------------------------------------------

QWidget* EditProductScreen::_buildConsigneSection()
{
    m_isConsigne = new ToggleSwitch(QStringLiteral("editProductConsigne"));
    // Set before the connection below is made: the handler would otherwise clear the product's
    // container and use blocks that are not built yet.
    m_isConsigne->setChecked(m_product.isConsigne);
    connect(m_isConsigne, &ToggleSwitch::toggled, this, [this](bool on) {
        // Turning the switch on drops the container choice, and turning it off again does not
        // bring it back: the box then stands at "none".
        if (on)
            m_containerId.reset();
        fillContainerChoices();
        showConsigne();
    });
    const std::optional<rec::Number> amount = m_product.consigneAmount;
    m_consigneAmount = decimalField(QStringLiteral("editProductConsigneAmount"), Texts::depositAmount(),
                                    priceText(amount), &refusedPrice);
    m_amountBlock = new QWidget;
    auto* amountColumn = new QVBoxLayout(m_amountBlock);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    amountColumn->addWidget(m_consigneAmount);
    amountColumn->addWidget(styledLabel(QStringLiteral("editProductConsigneHint"), 12, QFont::Normal, QColor(Qt::gray),
                                        Texts::n0AllowedLentFreeOfCharge()));
    m_container = formDropDown(QStringLiteral("editProductContainer"));
    connect(m_container, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_container->itemData(index);
        // The "none" entry was added without data, so its QVariant is invalid and becomes nullopt;
        // other entries carry a product id.
        m_containerId = data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
    });
    m_containerBlock = new QWidget;
    auto* containerColumn = new QVBoxLayout(m_containerBlock);
    containerColumn->setContentsMargins(0, 0, 0, 0);
    containerColumn->addWidget(styledLabel(QStringLiteral("editProductContainerLabel"), 14, QFont::Medium, std::nullopt,
                                           Texts::soldWithAContainerPackaging()));
    containerColumn->addWidget(m_container);
    m_consigneSection = formCard(QStringLiteral("editProductConsigneSection"),
                                 {switchRow(QStringLiteral("editProductConsigneRow"), Texts::returnableItemContainer(),
                                            Texts::thisProductIsAReturnableContainer(), m_isConsigne),
                                  m_amountBlock, m_containerBlock});
    fillContainerChoices();
    return m_consigneSection;
}

// The deposit amount and the container choice exclude each other: the first shows while the
// product is itself a container, the second while it is not. Hiding a block leaves its values as
// they are.
void EditProductScreen::showConsigne()
{
    m_consigneSection->setVisible(m_consigneModuleActive);
    m_amountBlock->setVisible(m_isConsigne->isChecked());
    m_containerBlock->setVisible(!m_isConsigne->isChecked());
}

void EditProductScreen::fillContainerChoices()
{
    // Clearing and filling move the current index several times; blocking the signals keeps these
    // passing states from listeners. The real selection is set at the end.
    const QSignalBlocker quiet(m_container);
    m_container->clear();
    m_container->addItem(noneText());
    const auto offered = [this](const QString& id) {
        return std::any_of(m_containers.begin(), m_containers.end(), [&](const ConsigneContainer& c) { return c.productId == id; });
    };
    // A container that is not in the list, or not there yet, gets an entry of its own. Otherwise
    // the box would show "none" while m_containerId still held the id and was sent.
    if (m_containerId && !offered(*m_containerId))
        m_container->addItem(m_product.containerProductName.value_or(*m_containerId), *m_containerId);
    for (const ConsigneContainer& container : m_containers) {
        // A product is not offered as its own container.
        if (container.productId == m_product.productId)
            continue;
        // A container "Crate" whose amount prints as 500 is listed as "Crate (500)", and one
        // without an amount by its name alone.
        const QString label = container.consigneAmount
                                  ? container.name + QStringLiteral(" (") + container.consigneAmount->toString() + QStringLiteral(")")
                                  : container.name;
        m_container->addItem(label, container.productId);
    }
    selectData(m_container, m_containerId);
}

QWidget* EditProductScreen::_buildParentSection()
{
    m_parent = formDropDown(QStringLiteral("editProductParent"));
    // Keeps long product names from widening the form: the box asks for room for twelve
    // characters, not for its longest entry.
    m_parent->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_parent->setMinimumContentsLength(12);
    connect(m_parent, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_parent->itemData(index);
        m_parentId = data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
    });
    fillParentChoices();
    return formCard(QStringLiteral("editProductParentSection"),
                    {styledLabel(QStringLiteral("editProductParentLabel"), 14, QFont::Medium, std::nullopt,
                                 Texts::parentProductVariantOf()),
                     m_parent});
}

void EditProductScreen::fillParentChoices()
{
    const QSignalBlocker quiet(m_parent);
    m_parent->clear();
    m_parent->addItem(noneText());
    // The product itself does not count as an offered parent, because the loop below leaves it
    // out.
    const bool offered = m_parentId && std::any_of(m_catalogue.begin(), m_catalogue.end(), [this](const ProductModel& p) {
                             return p.productId == *m_parentId && p.productId != m_product.productId;
                         });
    // Until the catalogue lists the parent, its id serves as the label as well as the data; the
    // refill after the load shows the name if the parent is found.
    if (m_parentId && !offered)
        m_parent->addItem(*m_parentId, *m_parentId);
    for (const ProductModel& product : m_catalogue)
        if (product.productId != m_product.productId)
            m_parent->addItem(product.name, product.productId);
    selectData(m_parent, m_parentId);
}

// ---- saving -----------------------------------------------------------------------------------

TypedAmount::Rules EditProductScreen::stockRules() const
{
    // A stock may be told below 0 by the backend, but a new one typed never is.
    TypedAmount::Rules rules = TypedAmount::quantity;
    // The decimal permission follows the unit, so the same text can change its verdict: "2.5" fits
    // a decimal unit and is refused for a whole one.
    rules.decimalsAllowed = m_isDecimal;
    return rules;
}

bool EditProductScreen::stockTyped() const
{
    // Texts are compared, not numbers: with a stock shown as "5", entering "5.0" counts as a new
    // quantity, while typing "5" again counts as untouched.
    return m_quantity->value() != m_product.quantity.toString();
}

// Gives either the model or the words of a refusal. A heldStock is taken as it is and the quantity
// field is not read, so a reported stock below 0 passes here.
std::variant<CreateProductModel, QString> EditProductScreen::request(std::optional<rec::Number> heldStock) const
{
    CreateProductModel model;
    model.reference = rec::json(m_product.reference);
    model.name = m_name->value().trimmed();
    const QString description = m_description->toPlainText().trimmed();
    // A description left blank stays unset in the model and is not sent as an empty text.
    if (!description.isEmpty())
        model.description = description;
    model.productCategoryCode = m_product.productCategoryCode.value_or(QString());
    // Relies on _submit having validated the field, since a price that does not read would become
    // 0 here.
    model.sellingPrice = readPrice(m_sellingPrice->value()).value_or(0);

    if (const QString minimum = m_minimumPrice->value().trimmed(); !minimum.isEmpty()) {
        model.minimumPrice = readPrice(minimum);
        if (!model.minimumPrice)
            return Texts::invalidMinimumPrice();
    }

    if (heldStock) {
        model.quantity = *heldStock;
    } else {
        const std::optional<double> quantity = TypedAmount::value(m_quantity->value(), stockRules());
        const QString badQuantity = Texts::quantity() + QStringLiteral(" invalide");
        if (!quantity)
            return badQuantity;
        if (m_isDecimal) {
            model.quantity = rec::Number(*quantity);
        } else {
            // The number must be whole and within 9.0e15. That lies below 2^53 (about 9.007e15),
            // up to which a double holds each whole number exactly, so the conversion to qint64
            // changes nothing.
            if (*quantity != std::trunc(*quantity) || std::abs(*quantity) > 9.0e15)
                return badQuantity;
            model.quantity = rec::Number(qint64(*quantity));
        }
    }

    if (const QString cost = m_costPrice->value().trimmed(); !cost.isEmpty()) {
        const std::optional<double> value = readPrice(cost);
        if (!value)
            return Texts::costPrice() + QStringLiteral(" invalide");
        model.coastPrice = QString::fromStdString(rec::Json(*value).dump()); // always with a fractional part
    }

    model.storageLocationId = rec::json(m_product.storageLocationId);
    model.isService = m_isService->isChecked();
    model.isSellable = m_isSellable->isChecked();
    model.beneficiaryUnitId = m_unit.id;
    model.isDecimal = m_isDecimal;
    // While the module is off the section is hidden, so these stay the product's own.
    model.isConsigne = m_isConsigne->isChecked();
    // The amount goes along only for a returnable container. A blank one counts as 0, which the
    // hint under the field allows.
    if (model.isConsigne)
        model.consigneAmount = readPrice(m_consigneAmount->value()).value_or(0);
    model.containerProductId = m_containerId;
    model.parentProductId = m_parentId;
    return model;
}

void EditProductScreen::_submit()
{
    // save() sets this flag for its whole run, so a further press ends here.
    if (m_readingStock)
        return;
    // Every field is checked, so that each shows its own refusal.
    bool valid = true;
    for (RegisterFormField* checked : {m_name, m_sellingPrice, m_costPrice, m_quantity, m_minimumPrice})
        valid = checked->validate() && valid;
    // The deposit amount is hidden while the switch is off, so it is checked only when on; a bad
    // text the user cannot see must not block the save.
    if (m_isConsigne->isChecked())
        valid = m_consigneAmount->validate() && valid;
    if (!valid)
        return;
    // The form was filled from a list read earlier; sales and supplies made since then have
    // moved the stock. Unless the merchant typed a new quantity, the stock sent is the one the
    // backend holds just before the send (read by the write pipeline).
    const bool typed = stockTyped();
    // For an untouched field the product's recorded quantity merely fills the model; the empty
    // typedStock below marks it as not entered by the user.
    std::variant<CreateProductModel, QString> built = request(typed ? std::nullopt : std::optional<rec::Number>(m_product.quantity));
    // request() can still refuse after the validators have passed; its text is shown and nothing
    // is sent.
    if (const QString* refusal = std::get_if<QString>(&built)) {
        CatalogueMessages::showFailure(this, *refusal);
        return;
    }
    CreateProductModel model = std::get<CreateProductModel>(std::move(built));
    const std::optional<double> typedStock = typed ? std::optional<double>(model.quantity.toDouble()) : std::nullopt;
    unawaited(save(std::move(model), typedStock));
}

QCoro::Task<> EditProductScreen::save(CreateProductModel model, std::optional<double> typedStock)
{
    QPointer<EditProductScreen> self(this);
    m_readingStock = true; // a second press starts nothing while this save runs
    // A save or a supply of the product still being checked holds it: nothing is sent (past its
    // settle time the merchant says first whether it was recorded).
    const bool isSellable = model.isSellable;
    // The model is moved away here, which is why isSellable was copied just before: it is needed
    // once the write has ended.
    WriteOrder order = ProductEditWrite::order(m_product.productId, m_product.reference, std::move(model), typedStock);
    const WriteResult result = co_await sendWrite(std::move(order));
    if (!self)
        co_return;
    // Released whatever the result, so that a refused save can be tried again from the same form.
    m_readingStock = false;
    // The shared catalogue hears of the edit once the write is done; any other result leaves it
    // untouched.
    if (result.isDone())
        PosCatalogue::instance().productEdited(m_product.reference, isSellable);
}
